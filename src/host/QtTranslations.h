#pragma once

class QCoreApplication;

// Qt's own dialogs (print, page setup, files) speak the program's language:
// Qt's Brazilian Portuguese translations, as the system's Qt ships them.
namespace QtTranslations {

// True when they were found and installed.
bool install(QCoreApplication &application);

} // namespace QtTranslations
