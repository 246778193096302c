#pragma once
// Input validators shared by the forms.

#include <QValidator>

namespace ui {

// Edits whose field the database keeps in capitals (the platform's upper-case character case).
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace ui
