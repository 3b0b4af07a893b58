#pragma once

#include <formats/ThreeMfWriter.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Why the models cannot be written (no facets, a coordinate that is not a finite 32-bit
// float), naming the model by its number from 1 and its name; empty when they can.
std::string UnwritableWhy(const std::vector<ModelToWrite>& models);

// Appends to xml the 3MF model part for the models, as Write3mf describes it; facets hears how
// many facets are in the text so far, after each chunk of them.
void AppendModelPart(const std::vector<ModelToWrite>& models, const BedSize& bed, std::string& xml,
                     const std::function<void(std::uint64_t)>& facets);

// Appends text for an XML attribute value: markup characters escaped, bytes that are not
// UTF-8 and characters XML does not allow as U+FFFD.
void AppendEscaped(std::string_view text, std::string& out);

} // namespace formats
