// The program's texts: the string table in the language of messages, the check's messages
// read from it, and the main window's title in every language. A second copy looks for the
// running copy's window by its title, which is in the language the running copy chose.
#pragma once

#include <string>
#include <vector>

#include <win32/windows.h>

#include "check_messages.h"
#include "messages_language.h"

// String resources: 102 (BKRES_STRINGS) holds the texts as built, in Chinese; 104 the
// English ones, loaded over 102.
inline constexpr UINT kEnglishStringsResource = 104;
// The window's title, which the layout takes as %str1%.
inline constexpr UINT kStringMainWindowTitle = 1;

// Loads the framework's string table for the language.
void LoadProgramStrings(MessagesLanguage language);
// The check's messages from the loaded string table.
CheckMessages CheckMessagesFromStringTable();
// The main window's title of each string resource, each once, the table as built first.
std::vector<std::u16string> MainWindowTitles();
