# The tool's tests: one list for every build that runs them (the native
# test build and the Windows cross build under Wine).
# End to end: the built tool run as a separate process on small fixtures.
set(UNITRATE_TOOL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tool_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dump_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/get_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csv_tables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diff_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_test.cpp)
# End to end on POSIX systems only: signals, FIFOs, devices, links and a
# terminal.
set(UNITRATE_TOOL_POSIX_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streaming_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_once_test.cpp)
# In process: the tool's parsers and writers, through its static library.
set(UNITRATE_TOOL_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/unit/csv_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/load_result_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/json_lines_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/number_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/query_row_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/text_escape_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/record_builder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/table_round_trip_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/lookup_explainer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/answer_changes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/chart_axis_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/record_changes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/csv_stream_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/float_patterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/reference_csv_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/streamed_reading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/console_control_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/console_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit/tool_error_test.cpp)
