#pragma once

#include "store/packed_record.h"

namespace unitrate {

// Builds the slot image of a record straight from the 153 bytes of a file
// record: the same image as decode_record followed by pack_record under the
// record's own key, in one pass over the bytes and without the RateRecord
// in between (the loader's hot path). Texts are read the way
// RECORD_DECODER_PATH names.
void decode_slot(const unsigned char* bytes, SlotImage& image) noexcept;

// The same with the byte loop, whichever path decode_slot takes: the tests
// hold the two paths against each other.
void decode_slot_portable(const unsigned char* bytes, SlotImage& image) noexcept;

}  // namespace unitrate
