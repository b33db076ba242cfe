#pragma once

#include <QString>

// The e-mail form the settings and the profile accept, checked as typed (no
// blanks cut off): characters other than blanks and "@", an "@", such
// characters, a point, such characters.
namespace ProfileChecks {
bool isEmail(const QString &text);
} // namespace ProfileChecks
