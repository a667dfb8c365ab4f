# Tables of later dialects (FoxPro 2, Visual FoxPro) written by python3-dbf. Included from
# CMakeLists.txt of this folder, after zep_peer_test and peer_work are defined.
set(dialect_script ${CMAKE_CURRENT_SOURCE_DIR}/dialect_peers.py)
file(MAKE_DIRECTORY ${peer_work}/dialect-selftest ${peer_work}/dialect)

# What python3-dbf writes (version bytes, header lengths, code pages, FPT block sizes) and the
# printed text worked out from python3-dbfread's reading, against values checked by hand.
zep_peer_test(peer_dialect_tables_expected_text
  /usr/bin/python3 ${dialect_script} selftest ${peer_work}/dialect-selftest)

# The engine's printed text of the same tables against the expected text.
zep_peer_test(peer_dialect_tables_printed_by_engine
  /usr/bin/python3 ${dialect_script} check $<TARGET_FILE:table_dump> ${peer_work}/dialect)
