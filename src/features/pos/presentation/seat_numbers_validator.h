#pragma once

#include <QValidator>

namespace dovrenta {

// The input rule of a seat-number field: only digits, commas, spaces, tabs
// and line feeds stay. An edit with nothing else passes as made, caret and
// all; otherwise the field keeps the allowed characters with the caret at
// their end.
class SeatNumbersValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};

} // namespace dovrenta
