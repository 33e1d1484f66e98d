#pragma once

// The sixteen header lines of a file made by rgdwriter::Header() (chunk type DATAAEGD), as
// a listing has them: CR LF between them, none after the last.

#include <string>

namespace testtext {

inline const std::string kWriterHeader = "-- ***Header start***\r\n"
                                         "\t-- HDL 0000000D # Number of entries below\r\n"
                                         "\t-- HDR 0x696C6552\r\n"
                                         "\t-- HDR 0x68432063\r\n"
                                         "\t-- HDR 0x796B6E75\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x41544144\r\n"
                                         "\t-- HDR 0x44474541\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "\t-- HDR 0x00000000\r\n"
                                         "-- ***Header end***";

} // namespace testtext
