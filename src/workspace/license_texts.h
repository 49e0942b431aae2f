// The published wording of the licences we offer, one paragraph per entry.
#pragma once

#include <span>
#include <string_view>

namespace tw::workspace::licenses {

// The MIT License's three paragraphs, unwrapped.
std::span<const std::string_view> mit_paragraphs();

// The Apache License 2.0 whole, with the "[yyyy]" and "[name of copyright owner]" fields.
std::string_view apache_2_0();

// The BSD 3-Clause License after its copyright line: preamble, conditions, disclaimer.
std::span<const std::string_view> bsd_3_clause_paragraphs();

}  // namespace tw::workspace::licenses
