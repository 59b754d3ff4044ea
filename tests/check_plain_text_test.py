#!/usr/bin/env python3
"""The plain text check (cmake/check_plain_text.py) on planted code.

Usage: check_plain_text_test.py <path of check_plain_text.py>
"""

import importlib.util
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None

# Code that gives a label or a tooltip text that Qt may render as rich text.
REFUSED = [
    "auto* name = new QLabel(order.customerName);\nrow->addWidget(name);",
    "row->addWidget(new QLabel(table.name));",
    "comment_ = new QLabel;\ncomment_->setWordWrap(true);\ncomment_->setText(comment);",
    "auto* a = new QLabel;\nsetTextStyle(a, TextStyle::titleSmall);\nauto* a2 = new QLabel(name);",
    "button->setToolTip(customer.name);",
    "label->setToolTip(texts.t(\"common.close\", \"Close\"));",
    "QToolTip::showText(event->globalPos(), draft.title, view);",
    "case Qt::ToolTipRole:\n    return row.subtitle;",
    "class Banner : public QLabel {\npublic:\n    Banner()\n        : QLabel(text)\n    {\n        setWordWrap(true);\n    }\n};",
]

# The sound forms of the same.
ACCEPTED = [
    "auto* name = new QLabel;\nshowRecordText(name, order.customerName);",
    "tile.title = new QLabel;\nsetTextStyle(tile.title, TextStyle::titleSmall);",
    "comment_ = new QLabel;\ncomment_->setTextFormat(Qt::PlainText);\ncomment_->setText(comment);",
    "auto* icon = new QLabel;\nicon->setPixmap(pixmap);",
    "link_ = new QLabel;\nlink_->setTextFormat(Qt::RichText); // a fixed link",
    "button->setToolTip(plainToolTip(customer.name));",
    "button->setToolTip(QString());",
    "button->setToolTip({});",
    "button->setToolTip(Qt::mightBeRichText(t) ? Qt::convertFromPlainText(t) : t);",
    "QToolTip::showText(event->globalPos(), plainToolTip(draft.title), view);",
    "case Qt::ToolTipRole:\n    return plainToolTip(row.subtitle);",
    "// row->addWidget(new QLabel(table.name)); in a comment\nconst char* s = \"new QLabel(x)\";",
    "class Banner : public QLabel {\npublic:\n    Banner()\n        : QLabel(text)\n    {\n        setTextFormat(Qt::PlainText);\n    }\n};",
]


def load_checker():
    spec = importlib.util.spec_from_file_location("check_plain_text", CHECKER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class PlantedCode(unittest.TestCase):
    def faults(self, code):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "planted.cpp"
            path.write_text("void planted()\n{\n" + code + "\n}\n", encoding="utf-8")
            return load_checker().check_file(path)

    def test_refused_forms_are_found(self):
        for code in REFUSED:
            with self.subTest(code=code):
                self.assertTrue(self.faults(code))

    def test_sound_forms_pass(self):
        for code in ACCEPTED:
            with self.subTest(code=code):
                self.assertEqual(self.faults(code), [])

    def test_a_missing_folder_fails_the_check(self):
        result = subprocess.run(
            [sys.executable, str(CHECKER), "/no/such/folder"], capture_output=True, text=True, check=False
        )
        self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
