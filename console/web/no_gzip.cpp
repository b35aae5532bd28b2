// The page carries its console font unpacked and has no zlib. The font
// reader's three inflate calls meet these stand-ins instead, which refuse,
// so a packed font would read as damaged rather than fail to link.
#include <zlib.h>

extern "C" {

int inflateInit2_(z_streamp, int, const char*, int) { return Z_STREAM_ERROR; }
int inflate(z_streamp, int) { return Z_STREAM_ERROR; }
int inflateEnd(z_streamp) { return Z_STREAM_ERROR; }
}
