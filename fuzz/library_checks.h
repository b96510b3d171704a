#pragma once

#include "reference_model.h"
#include "store/rate_store.h"

namespace unitrate::fuzz {

// The store holds exactly what the model holds: the same records in the
// same filing order, field by field, the same sets and header state.
void check_store_matches(const RateStore& store, const ModelStore& model);

// Runs one lookup against the store and one against the model and checks
// that they agree: the result (always -1..15), and every byte of every
// output. Each selector lies at the very end of its own allocation and
// each output buffer has guard bytes after it, so reading past a NUL or
// writing past a field is caught too.
void check_lookup(const RateStore& store, const ModelStore& model, int category, int code,
                  int subcategory, const std::string (&selectors)[4]);

}  // namespace unitrate::fuzz
