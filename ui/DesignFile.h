// Design files: the nine input texts kept in a small UTF-8 JSON document,
// extension .combline, media type application/x-combline-design:
//
//   {"format": "combline-design", "version": 1,
//    "inputs": {"NumElements": "5", "ResponseType": "Tchebyscheff", "Ripple": "0.1", ...}}
//
// Each input is a text, as the user typed it, except that a real input's
// decimal separator is always a full stop in the file; reading converts it
// to the separator the caller asks for (the window's regional one). A
// reader ignores members it does not know, so later versions may add some.
// One such is optional: "housing", the housing's texts in mm, each member
// optional (DesignTexts.h), written only when one is given:
//
//   ..., "housing": {"EndClearance": "10", "SideClearance": "20", "PinDiameter": "1.27"}}
//
// DesignToJson and DesignFromJson are pure; LoadDesignFile and
// SaveDesignFile add the file and name it in their messages.
#pragma once

#include <QByteArray>
#include <QString>

#include "DesignTexts.h"
#include "FileReplace.h"

inline constexpr const char* DesignFormatName = "combline-design";
inline constexpr int DesignFormatVersion = 1;
inline constexpr const char* DesignFileSuffix = "combline";
inline constexpr const char* DesignMimeType = "application/x-combline-design";

// The document for the texts, whose real inputs use `decimalSeparator`.
QByteArray DesignToJson(const TDesignTexts& texts, char decimalSeparator);

// The texts of a document, their real inputs converted to `decimalSeparator`.
// Throws EFileError saying what is wrong ("member \"Ripple\" is
// missing"), without a file name.
TDesignTexts DesignFromJson(const QByteArray& document, char decimalSeparator);

// Reads a design file. Throws EFileError naming the file:
// "'filter.combline' is not a combline design: member \"Ripple\" is missing",
// "'filter.combline' cannot be read: No such file or directory". Anything
// but a regular file (a folder, a named pipe, a socket, a device) is
// refused before a byte is read, so that no read can wait forever.
TDesignTexts LoadDesignFile(const QString& path, char decimalSeparator);

// Writes a design file whole or not at all (ReplaceFile, FileReplace.h).
// Throws EFileError naming the file and the reason.
void SaveDesignFile(const QString& path, const TDesignTexts& texts, char decimalSeparator);
