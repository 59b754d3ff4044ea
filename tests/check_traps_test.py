#!/usr/bin/env python3
"""The trap check (cmake/check_traps.py) on planted code.

Usage: check_traps_test.py <path of check_traps.py>
"""

import importlib.util
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None

# Each trap as written in a definition; the marked line is where the check must point.
REFUSED = {
    "reference": [
        "QCoro::Task<> save(const Settings& settings) // here\n{\n    co_await store(settings);\n}",
        "QCoro::Task<> DraftLabelDialog::ask(\n    QPointer<QWidget> context, const AppTranslations& texts) // here\n"
        "{\n    co_await show(context, texts.t(\"a\", \"A\"));\n}",
        "QCoro::Task<int> Sheet::count(QString key, std::vector<int>&& rows) const // here\n{\n"
        "    co_return int(rows.size());\n}",
        "const auto load = [](Ref& ref, const QString& id) -> QCoro::Task<QString> { co_return id; }; // here",
    ],
    "view": [
        "template <class R>\nQCoro::Task<QList<R>> fetchList(\n    ApiClient& api, QString path, std::string_view what) // here\n"
        "{\n    co_return co_await api.list<R>(path, what);\n}",
        "QCoro::Task<> Sheet::show(QStringView title) // here\n{\n    co_await open(title.toString());\n}",
        "QCoro::Task<int> sum(QByteArrayView bytes, // here\n    int from = 0)\n{\n    co_return bytes.size() - from;\n}",
        "const auto count = [](std::span<const int> rows) -> QCoro::Task<int> { co_return int(rows.size()); }; // here",
        "QCoro::Task<> name(QLatin1StringView key, QAnyStringView text) // here\n{\n    co_await store(key, text);\n}",
    ],
    "builder": [
        "auto label(QString name)\n{\n    return QStringLiteral(\"Table \") + name; // here\n}",
        "decltype(auto) label(QString name)\n{\n    return name + u\" seats\"_qs; // here\n}",
        "auto Sheet::title() const -> decltype(auto)\n{\n    return tr(\"Seats\") + name_; // here\n}",
        "auto Sheet::title() const -> auto\n{\n    if (ready_) {\n        return QString::number(seats_) + name_; // here\n"
        "    }\n    return name_;\n}",
        "static auto Sheet::heading(int seats)\n{\n    return t(\"pos.seats\", \"Seats\").arg(seats) + suffix; // here\n}",
    ],
}

# Code that must pass: owning parameters of coroutines, views of functions that
# do not suspend, said return types and deduced ones that are no sum of strings,
# and the shapes held by the counting test, clang-tidy and clazy instead.
ACCEPTED = """
#include "a.h"
#define AWAIT(x) co_await (x) ? Foo { co_await x } : Bar([] { })
namespace dovrenta {
struct Choice {
    std::optional<Customer> customer;
};
class Sheet : public Base {
    QCoro::Task<int> run() { co_return 1; }
};
enum class Kind { a, b };

QCoro::Task<PosCustomerChoice> pick(std::optional<QString> selected)
{
    auto picking = CustomerPickerSheet::pick(container_, context_, std::move(selected));
    std::optional<Customer> picked = co_await std::move(picking);
    co_return PosCustomerChoice { .customer = std::move(picked) };
}

QCoro::Task<> others(QPointer<QWidget> context)
{
    // co_await Foo { co_await x } in a comment, and "co_await f([] {})" in a string.
    const char* text = "co_await Foo { co_await x } ? a : b";
    auto perform = [this] { return performSignOut(); };
    co_await signOut_.run(std::move(perform));
    if (!co_await std::move(asking) || !context) {
        co_return;
    }
    co_await NextEventLoopTurn();
    Awaiter waiting { run.get() };
    co_await waiting;
    co_await SettleAwaiter(*core, *element);
    co_await Clock::current().sleep(life);
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    const PosBill bill = (co_await std::move(sending)).value_or(PosBill());
    co_return (co_await std::move(fetching)).data.value_or(QList<DiningArea>());
    value.emplace(co_await (*create)(*ref));
    const ApiEnvelope<T> envelope = co_await client_->post<T>(std::move(path), parse, std::move(body));
    co_return isUsableStatus(co_await platform_->status(MediaPermission::camera));
    const bool printed = co_await std::move(dialog);
    co_return printed ? PrintOutcome::printed : PrintOutcome::notPrinted;
    for (const Row& row : co_await std::move(reading)) {
        use(row);
    }
    const auto handler = [](Call call) -> QCoro::Task<QVariant> {
        const int n = co_await count();
        co_return ready(n) ? QVariant(n) : QVariant();
    };
    auto later = [this]() -> QCoro::Task<> { co_await save(); };
    const Kind kind = ready ? Kind::a : Kind::b;
    Choice made { .customer = std::nullopt };
    co_await show(made, kind);
    const auto sum = [](int a, int b) { return a + b; };
    const auto named = [&](Ref& ref) -> QString { return QStringLiteral("db-") + ref.watch(id); };
    const QString joined = QStringLiteral("a") + name;
    auto later2 = [&] { return std::string("From") + std::to_string(n); };
    const auto count = list.size() + QString(name).size();
    auto nested = [&] { return [&]() -> QString { return u"x"_qs + name; }; };
    const auto fetched = co_await std::move(fetching);
    co_return fetched.data.value_or(PaymentSettings {});
    auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto width = tr("Seats").size() + 2;
    auto digits = QString::number(seats).size() + 1;
    const QString line = tr("Table") + name;
    auto worded = [&]() -> QString { return t("pos.table", "Table") + name; };
    const auto& next = [&](int v) { return ref.watch(source) + v; };
}

// A reference that no temporary binds to; a const reference of a function
// that does not suspend; a deduced type that is no sum of strings; a said one.
QCoro::Task<> shown(Sheet& sheet, QString name, bool& done)
{
    co_await sheet.show(name);
    done = true;
}

QCoro::Task<> forwarded(const Settings& settings)
{
    return store(settings);
}

// A view taken by a function that does not suspend, or made inside a coroutine from what it owns.
QCoro::Task<> listed(QStringView what)
{
    return list(what.toString());
}

QCoro::Task<int> counted(std::string what, QList<std::string_view> names)
{
    const std::string_view shown = what;
    co_return co_await count(shown, names.size());
}

QString label(const QString& name)
{
    return QStringLiteral("Table ") + name;
}

auto seats(const QString& name)
{
    return name.size() + 1;
}

auto Sheet::title() const -> QString
{
    return tr("Seats") + name_;
}

QCoro::Task<> bound(QCoro::Task<std::pair<int, bool>> inserting)
{
    const auto [entry, added] = co_await std::move(inserting);
    const auto& [first, second] = pairs.front();
    use(entry, added, first, second);
}

// A condition is sound in a function that declares something, before or after it, and in a lambda.
QCoro::Task<bool> confirmed(Sheet* sheet)
{
    if (co_await sheet->confirm()) {
        co_return true;
    }
    const bool again = co_await sheet->confirm();
    co_return again;
}

QCoro::Task<bool> Sheet::confirmedTwice() const
{
    using Answer = bool;
    while (co_await next()) {
        step();
    }
    co_return Answer(true);
}

const auto asked = [](Sheet* sheet) -> QCoro::Task<bool> {
    if (co_await sheet->confirm()) {
        co_return true;
    }
    co_return false;
};

// Lowering shapes, and auto variables and lambdas of string sums: held by
// tests/core/utils/coroutine_lowering_test.cpp and scripts/lint, not by this check.
QCoro::Task<> saved(Settings settings, QString name)
{
    co_await signOut_.run([this] { return performSignOut(); });
    co_await store(Options { .silent = true }, settings);
    const QString text = ready ? co_await std::move(naming) : QString();
    co_return PosCustomerChoice { .customer = co_await std::move(picking) };
}

QCoro::Task<int> bare(Sheet* sheet)
{
    if (co_await sheet->confirm()) {
        co_return 1;
    }
    co_return 0;
}

void labels(const QString& name)
{
    auto label = name % u" - "_qs;
    const auto shown = [this] { return tr("Seats") + name; };
}
} // namespace dovrenta
"""


def load_checker():
    spec = importlib.util.spec_from_file_location("check_traps", CHECKER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def as_written(definition):
    """`definition` at the top of a file, and the line of its `// here`."""
    here = next(number for number, line in enumerate(definition.splitlines(), 1) if "// here" in line)
    return definition, here


class CheckTrapsTest(unittest.TestCase):
    checker = None

    @classmethod
    def setUpClass(cls):
        cls.checker = load_checker()

    def test_each_trap_is_found_on_its_line(self):
        for trap, definitions in REFUSED.items():
            for definition in definitions:
                with self.subTest(trap=trap, definition=definition):
                    text, here = as_written(definition)
                    self.assertIn((here, trap), self.checker.findings_in(text))

    def test_sound_code_passes(self):
        self.assertEqual(self.checker.findings_in(ACCEPTED), [])

    def test_the_program_names_file_line_and_reason_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            clean = Path(folder) / "clean"
            clean.mkdir()
            (clean / "sound.cpp").write_text(ACCEPTED)
            passed = subprocess.run([sys.executable, str(CHECKER), str(clean)], capture_output=True, text=True)
            self.assertEqual((passed.returncode, passed.stdout), (0, ""))

            planted = Path(folder) / "planted.cpp"
            text, here = as_written(REFUSED["view"][0])
            planted.write_text(text)
            failed = subprocess.run(
                [sys.executable, str(CHECKER), str(clean), str(planted)], capture_output=True, text=True
            )
            self.assertEqual(failed.returncode, 1)
            self.assertEqual(failed.stdout.splitlines(), [f"{planted}:{here}: {self.checker.REASONS['view']}"])
            self.assertIn("take an owning value", failed.stdout)

    def test_a_path_that_does_not_exist_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            clean = Path(folder) / "sound.cpp"
            clean.write_text(ACCEPTED)
            renamed = Path(folder) / "renamed"
            run = subprocess.run([sys.executable, str(CHECKER), str(clean), str(renamed)], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout, run.stderr), (2, "", f"{renamed}: no such file or folder\n"))


if __name__ == "__main__":
    if CHECKER is None:
        sys.exit(__doc__.strip())
    unittest.main()
