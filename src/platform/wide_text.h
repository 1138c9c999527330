// UTF-8 inside the program, UTF-16 at the Windows system calls.
#ifndef QUIVERN_PLATFORM_WIDE_TEXT_H
#define QUIVERN_PLATFORM_WIDE_TEXT_H

#include <string>

// The system's wide form of a UTF-8 path. A path too long for the classic
// path limit is made absolute and given the "\\?\" prefix, so that paths of
// any length the file system accepts can be searched and opened.
std::wstring wide_path(const std::string &utf8);

// The UTF-8 form of a wide text from the system.
std::string utf8_text(const wchar_t *wide);

#endif
