// Helpers shared by kvasm and kvdis for the constant and literal pools and
// for quoting text: both tools must agree exactly on the standard field
// texts and on which pool entry a value written in an operand names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "isa/isa.h"

namespace wkvlisting {

// Standard field texts of constants written by value: integers right-aligned
// in their width ("%10ld", "%15ld"), singles as written, padded with spaces.
// Empty when the value does not fit the width.
std::string intfield(long long value);
std::string longfield(long long value);
std::string singlefield(const std::string& text);

// The value whose standard field is exactly this text, if any.
std::optional<long long> intfieldvalue(const std::string& field);
std::optional<long long> longfieldvalue(const std::string& field);
// The number text whose standard single field is exactly this text, if any.
std::optional<std::string> singlefieldtext(const std::string& field);

// A single-precision number as the listing writes it: optional sign, digits
// with an optional point, optional exponent.
bool isnumbertext(const std::string& text);

// First pool entry with exactly this text; -1 when there is none.
int findfield(const std::vector<std::string>& pool, const std::string& field);

// Literal directory access. An entry is usable when it lies within the
// directory and its characters within the text pool.
std::size_t literalcount(const wkvimage::Image& im);
std::optional<std::string> literaltext(const wkvimage::Image& im, std::size_t n);
int findliteral(const wkvimage::Image& im, const std::string& text);

// Quoted text: printable ASCII as it is, \" and \\, every other byte \xNN.
using isa::quote;

}  // namespace wkvlisting
