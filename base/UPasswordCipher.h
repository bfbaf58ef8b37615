#pragma once
// The reversible form in which saved passwords are stored: DES in ECB mode with a key derived
// from a pass phrase, written as uppercase hexadecimal. Saved forms written by earlier versions
// decrypt as long as the pass phrase is the same ("70928" unless config.ini says otherwise).
#include <string>

namespace mt {

std::string EncryptPassword(const std::string& password);
std::string DecryptPassword(const std::string& savedForm);

// The primitives. Texts are UTF-8; the cipher works on characters U+0000 to U+00FF.
std::string DesEncryptText(const std::string& text, const std::string& keyText);
std::string DesDecryptText(const std::string& text, const std::string& keyText);
std::string HexOfText(const std::string& text);
std::string TextOfHex(const std::string& hex);
// MD5 over the first n bytes of the UTF-16LE form of a text of n characters, as uppercase hex.
std::string Md5HexUpper(const std::string& text);

}  // namespace mt
