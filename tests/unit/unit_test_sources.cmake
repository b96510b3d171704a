# The white-box unit tests: one list for every build that runs them (the
# native test build and the Windows cross build under Wine).
set(UNITRATE_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/trim_blanks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_key_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_padded_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selector_match_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/little_endian_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_text_field_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_rule_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_decoder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_file_writer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_rate_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_reading_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/long_key_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../fuzz/reference_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_size_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/large_block_allocator_test.cpp)
