# The console's sources, listed once, from the project's root: the root's
# build, the rasteriser's, the page's and the page's icon tool all read
# them here.
#
# The console services, with the in-memory back end every test plays on.
set(crawlie_console_sources
  console/console.cpp
  console/hold.cpp
  console/memory_backend.cpp
  console/monotonic_clock.cpp
  console/outside_text.cpp
  console/pad.cpp
  console/pc/cp437.cpp
  console/pc/key_texts.cpp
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
