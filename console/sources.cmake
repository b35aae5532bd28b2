# The console's sources, listed once, from the project's root: the root's
# build, the rasteriser's, the page's, the page's icon tool and the page's
# key tests all read them here.
#
# The PC's key table and what a gamepad's buttons give, which the page's
# scripts call in its WebAssembly through the entries below, with the
# game's controls; the page's key tests build these alone, for Node.
set(crawlie_key_table_sources
  console/pad.cpp
  console/pc/key_texts.cpp)
set(crawlie_page_table_entries
  console/web/pc_tables.cpp
  programs/page_controls.cpp)
# The console services, with the in-memory back end every test plays on.
set(crawlie_console_sources
  ${crawlie_key_table_sources}
  console/console.cpp
  console/hold.cpp
  console/memory_backend.cpp
  console/monotonic_clock.cpp
  console/owed_waits.cpp
  console/outside_text.cpp
  console/pc/cp437.cpp
  console/pc/random.cpp
  console/pc/text.cpp
  console/program_end.cpp
  console/session_bus.cpp
  console/standard_streams.cpp)
# The rasteriser's picture of the screen, which the page draws too...
set(crawlie_picture_sources
  console/raster/font.cpp
  console/raster/held_picture.cpp
  console/raster/mixed_lines.cpp
  console/raster/raster.cpp)
# ...and its files (the packed font, the icon as PNG), on zlib, which the
# page has not.
set(crawlie_picture_file_sources
  console/raster/gunzip.cpp
  console/raster/icon.cpp
  console/raster/png.cpp)
