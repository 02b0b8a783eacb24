// The level catalogue as data: the table of all 150 levels, written like the design table, and
// the parser that turns each row into a level record. Every row is checked as it is parsed, so
// a slip in the table is reported with its level and item instead of playing as a wrong level.
#include "levels/level_table.h"

#include <algorithm>
#include <charconv>  // Required for: from_chars(), to_chars() [locale-free numbers]
#include <cmath>
#include <cstddef>

#include "engine/platform/log.h"

namespace levels {

namespace {

// One string per level. Columns: level, balls to fire, pre-placed pins, angle step (whole
// degrees, "-" without pins), level script (delays in seconds, S1 to S3 spin steps, X the stop
// step), then Spin 1 to 3 as seconds/degrees (degrees positive clockwise, "-" for none).
// Level 1 is the built-in rule: no pins, no script; its Spin 1 turns every newly pinned line.
// clang-format off
constexpr std::string_view kRows[] = {
// Levels 1 to 25
//   Level | Balls | Pins | Step | Level script                                                        | Spin 1  | Spin 2    | Spin 3
    "   1  |   4   |  0   |   -  | -                                                                   | 4/360   | -         | -",
    "   2  |   8   |  4   |  90  | 2 S1                                                                | 4/360   | -         | -",
    "   3  |   6   |  8   |  45  | 2 S1                                                                | 4/360   | -         | -",
    "   4  |   7   |  8   |  45  | 2 S1                                                                | 4/-360  | -         | -",
    "   5  |   8   |  8   |  45  | 2 S1                                                                | 3/-360  | -         | -",
    "   6  |   9   |  6   |  60  | 2 S1                                                                | 3/360   | -         | -",
    "   7  |  12   |  8   |  60  | 2 S1                                                                | 4/-360  | -         | -",
    "   8  |  12   |  2   | 180  | 1 S1                                                                | 15/360  | -         | -",
    "   9  |  16   |  3   | 120  | 2 S1                                                                | 16/-360 | -         | -",
    "  10  |  13   |  1   | 120  | 1 S1                                                                | 2/-360  | -         | -",
    "  11  |  12   |  4   |  90  | 2 S1 2 X 2 S2 2 X 2 S1                                              | 4/360   | 4/-360    | -",
    "  12  |   9   |  9   |  40  | 0.5 S1 2 X S2 2 X S1                                                | 10/360  | 5/360     | -",
    "  13  |   9   |  9   |  40  | 0.5 S1 2 X S2 2 X S1                                                | 10/-360 | 5/-360    | -",
    "  14  |   7   |  9   |  40  | 0.5 S1 2 X S2 2 X S1                                                | 7/360   | 2/360     | -",
    "  15  |   6   |  6   |  60  | 0.5 S1 2 X S2 2 X S1                                                | 2/360   | 4/360     | -",
    "  16  |   8   |  5   |  72  | 2 S1 4 X                                                            | 16/-360 | -         | -",
    "  17  |  11   |  3   | 120  | 1 S1 5 X 1 S2 5 X 1 S1                                              | 14/360  | 14/-360   | -",
    "  18  |  13   |  2   | 180  | 1 S1 5 X S2 5 X S1                                                  | 55/360  | 2/360     | -",
    "  19  |  14   |  1   | 120  | 2 S1 3 X 2 S2 3 X 2 S1                                              | 3/-360  | 24/-360   | -",
    "  20  |  16   |  0   |   -  | 2 S1 4 X S2 4 X                                                     | 2/360   | 44/360    | -",
    "  21  |  12   |  8   |  45  | 2 S1 3 X S2 3 X S1                                                  | 16/360  | 60/360    | -",
    "  22  |   8   |  9   |  40  | 1 S1 2 X S2 1 X S1 1                                                | 10/-360 | 2/360     | -",
    "  23  |  14   |  0   |   -  | 1 S1 2 X S2 1 X S1 1 1 X S2 1 X S1                                  | 1/360   | 4/-360    | -",
    "  24  |  14   |  1   |  40  | 1 S1 1 X S2 2 X S1 1 X                                              | 6/360   | 2/-360    | -",
    "  25  |  12   |  2   | 180  | 1 S1 2 X S2 2 X S1                                                  | 1/360   | 15/-360   | -",

// Levels 26 to 50
//   Level | Balls | Pins | Step | Level script                                                        | Spin 1  | Spin 2    | Spin 3
    "  26  |  14   |  3   | 120  | 1 S1 1 X S2 2 X                                                     | 5/360   | 5/-360    | -",
    "  27  |  11   |  4   |  90  | 0.5 S1 0.5 0.5 0.5 X S2 3 X 0.5                                     | 9/-360  | 2/360     | -",
    "  28  |  12   |  5   |  72  | 1 S1 1 X S2 2 X                                                     | 11/360  | 3/-360    | -",
    "  29  |   9   |  6   |  60  | 1 S1 2 X S2 2 X                                                     | 10/-360 | 1/360     | -",
    "  30  |  11   |  7   |  51  | 1 S1 3 X S2 1 X 1                                                   | 25/-360 | 0.5/-360  | -",
    "  31  |   7   |  8   |  45  | 1 S1 2 X S2 2 X                                                     | 1/360   | 15/360    | -",
    "  32  |   7   |  7   |  51  | 0.5 S1 2 X 0.5 S2 2 X                                               | 20/-360 | 8/-360    | -",
    "  33  |   9   |  7   |  51  | 1 S1 2 X S2 2 X                                                     | 15/360  | 5/360     | -",
    "  34  |   9   |  5   |  72  | 1 S1 2 X S2 2 X                                                     | 5/-360  | 35/-200   | -",
    "  35  |  11   |  4   |  90  | 1 S1 2 X S2 2 1 X                                                   | 3/200   | 10/200    | -",
    "  36  |  13   |  3   | 120  | 1 S1 2 X S2 2 X                                                     | 5/-210  | 3/-300    | -",
    "  37  |  14   |  2   | 180  | 1 S1 2 X S2 2 X                                                     | 2/200   | 5/160     | -",
    "  38  |  14   |  1   |  51  | 1 S1 2 X S2 2 X S1 2 X                                              | 2/-170  | 0.4/-130  | -",
    "  39  |  16   |  1   |  51  | 1 S1 1 X S1 1 X S2 1 X 1                                            | 6/300   | 0.5/190   | -",
    "  40  |   8   |  9   |  40  | 1 S1 2 X 1 S2 2 X 1                                                 | 4/-360  | 1/-360    | -",
    "  41  |  11   |  3   | 120  | 1 S1 3 X S2 3 X 1                                                   | 6/-360  | 3/-200    | -",
    "  42  |   8   |  7   |  51  | 1 S1 3 X S2 3 X 1                                                   | 8/-200  | 5/-200    | -",
    "  43  |   9   |  6   |  60  | 1 S1 3 X S2 1 X                                                     | 6/300   | 2/200     | -",
    "  44  |  10   |  5   |  72  | 0.5 S1 2 X S2 2 0.5 X                                               | 9/300   | 4/200     | -",
    "  45  |  11   |  4   |  90  | 1 S2 3 X S1 3 X                                                     | 4/200   | 0.5/200   | -",
    "  46  |  12   |  3   | 120  | 1 S1 2 X S2 2 X                                                     | 4/-300  | 2/-200    | -",
    "  47  |  13   |  2   | 180  | 1 S1 2 X S2 2 X                                                     | 0.4/100 | 4/300     | -",
    "  48  |  14   |  1   | 120  | 1 S1 2 X S2 2 X                                                     | 4/-300  | 5/-200    | -",
    "  49  |   7   |  8   |  45  | 1 S1 2 X S2 2 X                                                     | 4/360   | 0.6/200   | -",
    "  50  |   7   |  8   |  45  | 0.5 S1 0.5 X S2 0.5 0.5 X S1 0.5 X S2 0.5 0.5 X S1 2 X S2 0.5 0.5 X | 2/200   | 1/-200    | -",

// Levels 51 to 75
//   Level | Balls | Pins | Step | Level script                                                        | Spin 1  | Spin 2    | Spin 3
    "  51  |   7   |  8   |  45  | 0.5 S1 2 X S2 2 X S3 2 X 0.5                                        | 1/200   | 2/200     | 6/200",
    "  52  |   8   |  7   |  51  | 0.5 S1 2 X 0.5 0.5 S2 2 X 0.5                                       | 5/-250  | 4/-250    | -",
    "  53  |   9   |  6   |  60  | 1 S1 2 X S2 2 X S3 2 X                                              | 5/200   | 2/200     | 0.5/200",
    "  54  |  10   |  5   |  72  | 0.5 S1 2 X S2 2 X 0.5 0.5 S3 2 X 0.5                                | 4/-200  | 6/-200    | 1/-200",
    "  55  |  11   |  5   |  72  | 0.5 S1 2 X S2 2 X S3 0.5 0.5 X 0.5 0.5                              | 12/450  | 2/540     | 8/450",
    "  56  |  12   |  3   | 120  | 1 S1 2 X S2 1 X                                                     | 5/-200  | 1/-200    | -",
    "  57  |  13   |  2   | 180  | 1 S1 1 X S2 2 X S3 1 X                                              | 0.5/250 | 4/200     | 9/250",
    "  58  |  14   |  1   |  72  | 1 S1 2 X S2 1 X S3 2 X                                              | 6/-300  | 2/-300    | 15/-450",
    "  59  |  15   |  0   |   -  | 1 S1 2 X S2 3 X                                                     | 5/-400  | 1.5/500   | -",
    "  60  |   6   |  9   |  40  | 1 S1 1 X S2 1 X S1 1 X S3 2 X                                       | 9/300   | 5/-400    | 2/-450",
    "  61  |   7   |  8   |  45  | 1 S1 2 X S2 2 X 1 S2 2 X S1 2 X                                     | 3/400   | 6/400     | -",
    "  62  |   8   |  7   |  51  | 1 S1 3 X 1 S2 2 X S1 2 X                                            | 6/-400  | 2/-400    | -",
    "  63  |   9   |  6   |  60  | 0.5 S1 2 X S2 2 X                                                   | 4/200   | 2/200     | -",
    "  64  |  10   |  5   |  72  | 0.5 S1 2 X S2 2 X                                                   | 4/-400  | 2/-400    | -",
    "  65  |  11   |  4   |  90  | 1 S1 2 X S2 2 X                                                     | 1/200   | 3/200     | -",
    "  66  |  12   |  3   | 120  | 1 S1 3 X 1 S2 3 X                                                   | 6/-300  | 5/-200    | -",
    "  67  |  13   |  2   | 180  | 1 S1 2 X S2 2 X S3 2 X                                              | 5/300   | 2/200     | 1/250",
    "  68  |  14   |  1   | 120  | 1 S1 2 X S2 2 X                                                     | 5/-200  | 7/-250    | -",
    "  69  |  15   |  0   |   -  | 1 S1 2 X S2 2 X S3 2 X                                              | 5/500   | 2/400     | 1/250",
    "  70  |   8   |  9   |  40  | 1 S1 2 X S2 2 X S3 2 X                                              | 5/-400  | 3/-400    | 1/-250",
    "  71  |   7   |  8   |  45  | 1 S1 2 X S2 2 X S1 2 X                                              | 7/450   | 2/450     | -",
    "  72  |   8   |  7   |  51  | 1 S1 3 X S2 3 X                                                     | 5/-400  | 7/-400    | -",
    "  73  |   9   |  6   |  60  | 1 S1 4 X S2 4 X S1 4 X                                              | 5/500   | 2/500     | -",
    "  74  |  10   |  5   |  72  | 1 S1 3 X S2 3 X                                                     | 7/-450  | 17/-450   | -",
    "  75  |  11   |  4   |  90  | 1 S1 2 X S2 2 X                                                     | 1/400   | 9/250     | -",

// Levels 76 to 100
//   Level | Balls | Pins | Step | Level script                                                        | Spin 1  | Spin 2    | Spin 3
    "  76  |  12   |  3   | 120  | 1 S1 2 X S2 2 X                                                     | 5/-400  | 17/-400   | -",
    "  77  |  13   |  2   | 180  | 1 S1 4 X S2 1 X                                                     | 5/400   | 17/250    | -",
    "  78  |  14   |  1   | 120  | 1 S1 2 X S2 1 X                                                     | 5/-400  | 2/-250    | -",
    "  79  |  15   |  0   |   -  | 1 S1 5 X S2 5 X                                                     | 5/700   | 4/100     | -",
    "  80  |   6   |  9   |  40  | 1 S1 5 X S2 1 X                                                     | 45/-700 | 4/-250    | -",
    "  81  |   7   |  8   |  45  | 1 S1 1 1 X S2 5 X                                                   | 6/400   | 6/750     | -",
    "  82  |   8   |  7   |  51  | 1 S1 4 X 1 S2 4 X                                                   | 56/-700 | 26/-750   | -",
    "  83  |   9   |  6   |  60  | 1 S1 3 X S2 3 X S1 3 X 1                                            | 6/700   | 3/700     | -",
    "  84  |  10   |  5   |  72  | 1 S1 1 1 X S2 4 X                                                   | 6/400   | 6/-750    | -",
    "  85  |  11   |  5   |  72  | 0.5 S1 4 X S2 2 X                                                   | 4/900   | 6/-450    | -",
    "  86  |  12   |  3   | 120  | 0.5 S1 0.5 0.5 X S2 3 X                                             | 4/900   | 6/-550    | -",
    "  87  |   6   |  2   | 180  | 0.5 S1 0.5 0.5 X S2 2 X S1 0.5 0.5 X S2 2 X S3 3 X                  | 5/100   | 10/-450   | 10/400",
    "  88  |  14   |  1   | 120  | 1 S1 2 X S2 1 X                                                     | 6/-360  | 6/360     | -",
    "  89  |  10   |  0   |   -  | 0.5 S1 0.5 X S2 0.5 X S1 2 X S2 0.5 X                               | 2/460   | 4/-360    | -",
    "  90  |   6   |  9   |  40  | 0.5 S1 4 X 0.5 S2 4 X                                               | 26/-360 | 16/-360   | -",
    "  91  |   7   |  8   |  45  | 1 S1 1 X S2 2 X S1 1 X                                              | 16/560  | 4/360     | -",
    "  92  |   8   |  7   |  51  | 1 S1 2 X S2 2 X S2 3 X                                              | 36/-560 | 6/-560    | -",
    "  93  |   9   |  6   |  60  | 0.5 S1 3 X S2 2 X                                                   | 4/560   | 26/560    | -",
    "  94  |  10   |  5   |  72  | 0.5 S1 3 X S2 3 X                                                   | 6/-250  | 2.5/-700  | -",
    "  95  |   7   |  8   |  45  | 0.5 S1 2 X S2 0.5 0.5 X S3 2 X                                      | 15/-500 | 5/400     | 2/400",
    "  96  |   8   |  7   |  51  | 1 S1 1 1 X S2 1 1 1 X S1 1 1 X S3 3 X                               | 25/700  | 25/-700   | 2/-400",
    "  97  |   9   |  6   |  60  | 0.5 S1 2 X S2 2 X S3 2 X                                            | 2/400   | 25/500    | 25/-500",
    "  98  |  10   |  5   |  72  | 0.5 S1 2 X S2 3 X S1 3 X S3 2 X                                     | 15/-500 | 15/400    | 2.5/500",
    "  99  |  12   |  1   | 180  | 0.5 S1 3 X S2 2 X S3 2 2 X                                          | 16/600  | 15/-400   | 3/700",
    " 100  |  13   |  2   | 180  | 0.5 S1 0.5 0.5 X S2 2 X S1 0.5 0.5 X S2 2 X S3 3 X                  | 2/100   | 2/-450    | 3/400",

// Levels 101 to 125
//   Level | Balls | Pins | Step | Level script                                                        | Spin 1  | Spin 2    | Spin 3
    " 101  |   7   |  8   |  45  | 0.5 S1 3 X S2 3 X                                                   | 7/560   | 9/560     | -",
    " 102  |   8   |  7   |  51  | 1 S1 5 X 1 S2 1 1 X S1 5                                            | 36/-600 | 5/-300    | -",
    " 103  |   9   |  6   |  60  | 0.5 S1 3 X S2 3 X                                                   | 6/750   | 8/300     | -",
    " 104  |  10   |  5   |  72  | 0.5 S1 5 X 0.5 S2 5 X                                               | 36/-650 | 18/-700   | -",
    " 105  |  11   |  4   |  90  | 0.5 S1 10 X 0.5 S2 10 X                                             | 9/550   | 22/500    | -",
    " 106  |  10   |  3   | 120  | 0.5 S1 10 X S2 10 X                                                 | 38/-700 | 12.5/-500 | -",
    " 107  |  13   |  2   | 180  | 0.5 S1 5 X S2 5 X                                                   | 6/450   | 6/300     | -",
    " 108  |  14   |  1   | 180  | 0.5 S1 10 X S2 10 X                                                 | 5/-460  | 5/-600    | -",
    " 109  |  15   |  0   |   -  | 0.5 S1 5 X 0.5 S2 5 X                                               | 3/400   | 7/500     | -",
    " 110  |  10   |  9   |  40  | 0.5 S1 10 X S2 10 X                                                 | 56/-800 | 56/-700   | -",
    " 111  |   7   |  8   |  45  | 0.5 S1 2 2 X S2 2 X S1 2 2 X                                        | 10/-700 | 4/-600    | -",
    " 112  |   8   |  7   |  51  | 0.5 S1 3 X S2 3 X                                                   | 50/-700 | 5/-500    | -",
    " 113  |   9   |  6   |  60  | 1 S1 3 X S2 3 X                                                     | 3/600   | 8/400     | -",
    " 114  |  10   |  5   |  72  | 1 S1 2 X S2 2 X                                                     | 14/-700 | 9/-800    | -",
    " 115  |  11   |  4   |  90  | 1 S1 1 1 X S2 3 X S3 1 1 X                                          | 15/500  | 5/400     | 2/400",
    " 116  |  11   |  6   |  60  | 1 S1 2 X S2 4 X                                                     | 8/-360  | 5/-500    | -",
    " 117  |   7   |  9   |  40  | 1 S1 2 X S2 2 X S1 4 X                                              | 4/460   | 5/-600    | -",
    " 118  |  13   |  2   | 180  | 1 S1 2 X S2 2 X                                                     | 8/560   | 5/700     | -",
    " 119  |  14   |  1   |  40  | 1 S1 2 X S2 4 X                                                     | 6/-660  | 2/-400    | -",
    " 120  |  15   |  0   |   -  | 1 S1 2 X S2 2 X                                                     | 3/560   | 6/600     | -",
    " 121  |   7   |  8   |  45  | 1 S1 2 2 X S2 2 X                                                   | 4/360   | 8/600     | -",
    " 122  |   8   |  7   |  51  | 1 S1 2 X S2 2 X                                                     | 4/-560  | 6/-600    | -",
    " 123  |   9   |  6   |  60  | 1 S1 2 X S2 2 X                                                     | 6/660   | 1.5/500   | -",
    " 124  |  10   |  5   |  72  | 0.5 S1 2 X S2 0.5 X                                                 | 15/-560 | 1/-400    | -",
    " 125  |  11   |  4   |  90  | 1 S1 2 X S2 2 X S3 2 X                                              | 3/500   | 7/400     | 15/400",

// Levels 126 to 150
//   Level | Balls | Pins | Step | Level script                                                        | Spin 1  | Spin 2    | Spin 3
    " 126  |  12   |  3   | 120  | 0.5 S1 2 X S2 0.5 0.5 X S3 0.5 X S1 2 X                             | 20/-500 | 10/-500   | 2/-300",
    " 127  |  13   |  2   | 180  | 1 S1 1 X S2 2 X S3 2 X                                              | 10/-600 | 4/400     | 2/400",
    " 128  |  14   |  1   |  72  | 1 S1 1 1 X S2 3 X                                                   | 10/560  | 3/-360    | -",
    " 129  |  15   |  0   |   -  | 1 S1 2 X S2 2 2 X                                                   | 10/-460 | 2/560     | -",
    " 130  |   6   |  9   |  40  | 1 S1 1 X S2 3 X                                                     | 10/660  | 6/-460    | -",
    " 131  |   7   |  8   |  45  | 0.5 S1 2 X S2 0.5 0.5 X S3 2 X                                      | 3/500   | 12/600    | 10/-500",
    " 132  |   8   |  7   |  51  | 1 S1 1 X S2 2 X S1 1 X                                              | 12/600  | 8/-660    | -",
    " 133  |   9   |  6   |  60  | 1 S1 1 X S2 1 X S1 2 X S2 1 X S3 2 X                                | 9/660   | 9/-760    | 2/500",
    " 134  |  10   |  5   |  72  | 0.5 S1 2 X S2 0.5 X S1 0.5 0.5 X S2 0.5 X S3 2 X                    | 12/-660 | 12/760    | 2/-500",
    " 135  |  11   |  4   |  90  | 1 S1 1 X S2 3 X S1 3 X                                              | 10/700  | 12/-660   | -",
    " 136  |  12   |  3   | 120  | 0.5 S1 3 X S2 3 X                                                   | 12/-700 | 10/-760   | -",
    " 137  |  13   |  2   | 180  | 0.5 S1 3 X S2 3 X                                                   | 10/700  | 8/760     | -",
    " 138  |  14   |  1   | 180  | 0.5 S1 3 X 0.5 S2 3 X                                               | 12/-450 | 10/-760   | -",
    " 139  |  15   |  0   |   -  | 1 S1 3 X S2 3 X                                                     | 6/550   | 10/760    | -",
    " 140  |   6   |  9   |  40  | 1 S1 2 X S2 2 X                                                     | 12/-550 | 15/-660   | -",
    " 141  |   8   |  7   |  51  | 0.5 S1 2 X S2 2 X                                                   | 4/350   | 9/660     | -",
    " 142  |   8   |  7   |  51  | 1 S1 2 X S2 2 X                                                     | 12/-750 | 20/-960   | -",
    " 143  |   9   |  6   |  60  | 1 S1 2 X S2 2 X                                                     | 3/450   | 7/660     | -",
    " 144  |  10   |  5   |  72  | 0.5 S1 4 X 0.5 S2 4 X                                               | 15/-750 | 10/-660   | -",
    " 145  |  11   |  4   |  90  | 0.5 S1 2 X S2 2 X                                                   | 4/650   | 8/360     | -",
    " 146  |  12   |  3   | 120  | 0.5 S1 2 2 X S2 2 X                                                 | 9/-550  | 14/-760   | -",
    " 147  |  13   |  2   | 180  | 1 S1 2 1 X S2 2 X                                                   | 12/360  | 2/560     | -",
    " 148  |  14   |  1   |  40  | 0.5 S1 3 X S2 3 X                                                   | 7/-550  | 10/-760   | -",
    " 149  |  15   |  0   |   -  | 1 S1 2 X S2 2 2 X                                                   | 8/650   | 3/360     | -",
    " 150  |   6   |  9   |  40  | 1 S1 2 X S2 1 X                                                     | 16/-450 | 8/-660    | -",
};
// clang-format on

constexpr std::size_t kColumns = 8;
// Three more places lean on this count besides the row layout: the S digit check in parseScript,
// the field offsets 4 + n, and the used flags in checkSpinsUsed. kColumns must stay at the five
// columns before the spins plus this number, 5 + 3 = 8, or the field indexes run past the checked
// row.
constexpr int kSpinStates = 3;

// Returns a view into the same characters, so the result lives no longer than the text passed in.
// Blanks inside the text stay, which lets a script keep its word gaps.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  // Text that is empty or all blanks has no first character to keep. Without this exit the substr
  // below would start at npos and throw.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Cuts the row at each bar by eating it from the front. The result holds at least one field, even
// for an empty row, so parse() may read fields[0] before it has checked the column count. A row
// that ends in a bar gets an empty last field, which makes the count wrong and so is noticed.
std::vector<std::string_view> splitFields(std::string_view row) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto bar = row.find('|');
    // When no bar is left, bar is npos and substr takes the whole rest, so the last field needs no
    // case of its own.
    fields.push_back(trim(row.substr(0, bar)));
    if (bar == std::string_view::npos) return fields;
    row.remove_prefix(bar + 1);
  }
}

// Splits at runs of blanks, so the result holds no empty words however wide the gaps are. Blank
// text gives an empty list, unlike splitFields, which then gives one empty field.
std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (;;) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return words;
    text.remove_prefix(first);
    const auto end = text.find_first_of(" \t");
    words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return words;
    text.remove_prefix(end);
  }
}

// Puts table text into a message between quotes, so that an empty or blank field still shows up as
// "".
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Tells a text that is no usable number from one that is a number in the wrong spelling. The
// difference matters to the callers: only for kNotShortest has the parsed value been stored, so
// only then can the message show how it should be written.
enum class NumberResult { kOk, kNotNumber, kNotShortest };

// A whole number of the table, written as itself: "8", not "08" or "-0".
NumberResult parseWhole(std::string_view s, int* out) {
  const char* end = s.data() + s.size();
  // from_chars ignores the locale, skips no blanks and takes no plus sign. When it fails, *out
  // keeps its former value.
  const auto [ptr, ec] = std::from_chars(s.data(), end, *out);
  // A value too large for int sets ec and so counts as no number. The test of ptr refuses trailing
  // characters: "12x" reads as 12 but stops at the x, before the end.
  if (s.empty() || ec != std::errc() || ptr != end) return NumberResult::kNotNumber;
  // Writing the value back and comparing finds every odd spelling at once. "08" reads as 8, which
  // is written "8", so the texts differ and the result is kNotShortest.
  return std::to_string(*out) == s ? NumberResult::kOk : NumberResult::kNotShortest;
}

// What a duration of the table can mean: the catalogue's delays are 0.5 to 10 s and its spins
// 0.4 to 60 s, and these bounds leave room on both sides. A much shorter one makes each frame
// run a spin or a script pass over and over (a 1e-10 s spin: about 10^8 passes a frame, so the
// frame loop stalls); a much longer one is no pace a level is played at.
constexpr float kShortestSeconds = 0.1f;
constexpr float kLongestSeconds = 600;

// Both bounds are allowed values. This is also what turns away zero and negative durations, since
// parseNumber accepts any sign.
bool durationInRange(float seconds) {
  return seconds >= kShortestSeconds && seconds <= kLongestSeconds;
}

// The pins the wheel can hold: one per whole degree. The catalogue places 0 to 9, 40 to 180
// degrees apart. Within these bounds the set-up stays quick and pin i's angle, i times the step
// as a whole number, cannot overflow.
constexpr int kMostPins = 360;
// With both limits at their largest the product is 360 * 360 = 129,600, far inside an int. Raising
// either limit means checking this product again.
constexpr int kWidestStep = 360;

// A number of the table: finite, and written as the shortest decimal of its single-precision
// value ("0.5", not ".5" or "0.50"; "4", not "4.0"), so the text shows exactly what is played.
NumberResult parseNumber(std::string_view s, float* out) {
  const char* end = s.data() + s.size();
  // The fixed format takes no exponent, so "1e3" stops at the e and fails the test of ptr below.
  // It can still read words such as "inf" and "nan", which is why the finite test is needed as
  // well.
  const auto [ptr, ec] = std::from_chars(s.data(), end, *out, std::chars_format::fixed);
  if (s.empty() || ec != std::errc() || ptr != end || !std::isfinite(*out)) {
    return NumberResult::kNotNumber;
  }
  // Fixed notation can be long: the largest float has 39 digits before the point, and the tiniest
  // need about fifty characters. 64 bytes hold them all with a sign, so the result of to_chars
  // needs no error check.
  char shortest[64];
  // Without a precision to_chars writes the fewest digits that read back as the same float. "0.50"
  // becomes 0.5 and is written "0.5", so it is refused. So is "16777217", which a float can only
  // hold as 16777216.
  const auto written = std::to_chars(shortest, shortest + sizeof shortest, *out, std::chars_format::fixed);
  if (std::string_view(shortest, static_cast<std::size_t>(written.ptr - shortest)) != s) {
    return NumberResult::kNotShortest;
  }
  return NumberResult::kOk;
}

// Uses the same conversion as the check in parseNumber, so the spelling that a message proposes is
// one that parseNumber accepts.
std::string shortestOf(float value) {
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, static_cast<std::size_t>(written.ptr - buf));
}

// Builds the text from the two limits, here "0.1 to 600 seconds", so the messages follow when a
// limit changes.
std::string secondsRange() {
  return shortestOf(kShortestSeconds) + " to " + shortestOf(kLongestSeconds) + " seconds";
}

// Parses one row; every failure sets `error` to "<where>: <what>" and returns false.
class RowParser {
 public:
  // The row is kept as a view and must outlive the parser. The error pointer may be null when the
  // caller wants no message.
  RowParser(std::string_view row, std::string* error) : row_(row), error_(error) {}

  // The order of the steps matters. The level comes first because it names the row in every later
  // message and decides which rules hold. The pins come before the step, which is judged by them,
  // and the script and spins come before the check that they match. The first failure ends the
  // parse, so a row reports one error at a time.
  std::optional<LevelRecord> parse() {
    const std::vector<std::string_view> fields = splitFields(row_);
    if (!parseLevel(fields[0])) return std::nullopt;
    // This must stand before any use of fields[1] and up: a short row would otherwise be read past
    // its end. It comes after parseLevel so that the message can name the level.
    if (fields.size() != kColumns) {
      // fail() hands back nullopt, which becomes the empty optional, so reporting and leaving take
      // one statement.
      return fail("row has " + std::to_string(fields.size()) + " columns, expected " +
                  std::to_string(kColumns));
    }
    const std::string_view balls = fields[1], pins = fields[2], step = fields[3];
    const std::string_view script = fields[4];

    if (!parseWholeColumn("balls to fire", balls, &record_.balls)) return std::nullopt;
    // A level without a ball to fire could never be won nor lost.
    if (record_.balls < 1) return fail("balls to fire " + quoted(balls) + " is not at least 1");
    if (!parseWholeColumn("pre-placed pins", pins, &record_.pins)) return std::nullopt;
    if (record_.pins < 0) return fail("pre-placed pins " + quoted(pins) + " is negative");
    // The limit is checked here and not left to the code that places the pins, so that a typing
    // slip such as "800" is named with its level.
    if (record_.pins > kMostPins) {
      return fail("pre-placed pins " + quoted(pins) + " is more than " + std::to_string(kMostPins));
    }
    // Level 1 sets up nothing but its balls and the new pins' rotation: a pin would never show.
    if (record_.level == kFirstLevel && record_.pins > 0) {
      return fail("pre-placed pins " + quoted(pins) + " where level 1 places none");
    }
    // Reads record_.pins, so the pin column must be parsed and in range by now.
    if (!parseStep(step)) return std::nullopt;
    // The spins start right after the script in fields[4]: Spin 1 is fields[5] and Spin 3 is
    // fields[7].
    for (int n = 1; n <= kSpinStates; ++n) {
      if (!parseSpin(n, fields[static_cast<std::size_t>(4 + n)])) return std::nullopt;
    }
    if (!parseScript(script)) return std::nullopt;
    // Can only run once both the spins and the script are in the record, since it compares the
    // two.
    if (!checkSpinsUsed(fields)) return std::nullopt;
    // A member is not moved by a plain return, so the move is spelled out to avoid copying the
    // script. It leaves record_ emptied, so a parser can be used for one parse() only.
    return std::move(record_);
  }

 private:
  // Puts where_ in front of the message, so where_ must be set before the first call; parseLevel
  // sees to that. The return value suits parse(), while the bool helpers ignore it and return
  // false themselves.
  std::nullopt_t fail(const std::string& what) {
    if (error_) *error_ = where_ + ": " + what;
    return std::nullopt;
  }

  // A whole-number column; on failure says whether it is no number or not written as itself.
  bool parseWholeColumn(const std::string& what, std::string_view text, int* out) {
    // The parse gets a statement of its own because the order in which call arguments are
    // evaluated is not fixed: inside the call below, *out could be read before parseWhole has
    // written it.
    const NumberResult r = parseWhole(text, out);  // before *out is read
    return wholeColumnOk(r, what, text, *out);
  }

  // True when `r`, the parse of `text` into `value`, is kOk; otherwise fails with its reason.
  bool wholeColumnOk(NumberResult r, const std::string& what, std::string_view text, int value) {
    // Here the value is not quoted, because the failed parse stored nothing in it.
    if (r == NumberResult::kNotNumber) {
      fail(what + " " + quoted(text) + " is not a whole number");
    } else if (r == NumberResult::kNotShortest) {
      // For "08" in the balls column this gives: balls to fire "08" is not written as "8".
      fail(what + " " + quoted(text) + " is not written as " + quoted(std::to_string(value)));
    }
    return r == NumberResult::kOk;
  }

  // Splits parsing and reporting, which parseWholeColumn does in one go, because where_ has to be
  // set in between: it depends on the outcome of the parse, and the report already uses it. A
  // level written "08" is thus still reported under "level 8".
  bool parseLevel(std::string_view field) {
    const NumberResult r = parseWhole(field, &record_.level);
    // No level number to name the row by: the row itself is named.
    where_ = r == NumberResult::kNotNumber ? "row " + quoted(trim(row_))
                                           : "level " + std::to_string(record_.level);
    if (!wholeColumnOk(r, "level", field, record_.level)) return false;
    // Later code relies on this range: buildCatalogue and theCatalogue use the level as an index
    // into arrays of kLastLevel + 1 entries without checking it again.
    if (record_.level < kFirstLevel || record_.level > kLastLevel) {
      fail("level number outside " + std::to_string(kFirstLevel) + " to " + std::to_string(kLastLevel));
      return false;
    }
    return true;
  }

  // Keeps the step and the pins in agreement: pins need a step in degrees, and a row without pins
  // must have "-". Either mismatch is an error, as it means that one of the two columns is wrong.
  bool parseStep(std::string_view step) {
    if (step == "-") {
      if (record_.pins > 0) {
        fail("angle step \"-\" with " + std::to_string(record_.pins) + " pre-placed pins");
        return false;
      }
      // The record has no mark for "no step"; it stores 0, which goes with zero pins.
      record_.angle_step = 0;
      return true;
    }
    if (!parseWholeColumn("angle step", step, &record_.angle_step)) return false;
    // Negative steps are allowed down to the same width, so the limit is applied on both sides.
    if (record_.angle_step < -kWidestStep || record_.angle_step > kWidestStep) {
      fail("angle step " + quoted(step) + " is outside " + std::to_string(-kWidestStep) + " to " +
           std::to_string(kWidestStep) + " degrees");
      return false;
    }
    // Comes last, so a step that is also misspelled or too wide is reported for that first.
    if (record_.pins == 0) {
      fail("angle step " + quoted(step) + " with no pre-placed pins");
      return false;
    }
    return true;
  }

  // Returns false in every case so that callers can report and leave in one statement. It expects
  // a failed result: kOk would fall into the second branch. There the value must already hold the
  // parsed number, so ".5" is answered with "0.5".
  bool numberError(NumberResult result, const std::string& what, std::string_view text, float value) {
    if (result == NumberResult::kNotNumber) {
      fail(what + " " + quoted(text) + " is not a number");
    } else {
      fail(what + " " + quoted(text) + " is not written as its shortest decimal " + quoted(shortestOf(value)));
    }
    return false;
  }

  // Stores the spin only when all of its parts have passed. Whether the level needs this spin is
  // not judged here, since the script has not been parsed yet; checkSpinsUsed does that.
  bool parseSpin(int state, std::string_view text) {
    // Leaves this entry of record_.spin without a value, which checkSpinsUsed later sees as
    // absent.
    if (text == "-") return true;
    const std::string what = "Spin " + std::to_string(state);
    // Cuts at the first slash only. In "4/3/60" the degrees become "3/60", which parseNumber then
    // refuses. Blanks beside the slash stay in the parts and are refused in the same way.
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
      fail(what + " " + quoted(text) + " is not seconds/degrees");
      return false;
    }
    const std::string_view seconds = text.substr(0, slash), degrees = text.substr(slash + 1);
    Spin spin;
    if (auto r = parseNumber(seconds, &spin.seconds); r != NumberResult::kOk) {
      return numberError(r, what + " seconds", seconds, spin.seconds);
    }
    if (auto r = parseNumber(degrees, &spin.degrees); r != NumberResult::kOk) {
      return numberError(r, what + " degrees", degrees, spin.degrees);
    }
    // Only the seconds have limits. The degrees may be any finite number, because the sign is the
    // direction and a spin may go beyond a full turn, as 12/450 does in level 55.
    if (!durationInRange(spin.seconds)) {
      fail(what + " " + quoted(text) + " lasts outside " + secondsRange());
      return false;
    }
    // States count from 1 and the array from 0, so S1 finds its spin in entry 0.
    record_.spin[static_cast<std::size_t>(state - 1)] = spin;
    return true;
  }

  // Turns the words into script items in table order, one item for each word. "2 S1 4 X" becomes a
  // delay of 2 s, spin state 1, a delay of 4 s and a stop. Two delays in a row stay two items and
  // are not added up.
  bool parseScript(std::string_view script) {
    // A dash is right for level 1 and wrong for the others, so the same text passes or fails
    // depending on the level parsed before.
    if (script == "-") {
      if (record_.level == kFirstLevel) return true;
      fail("script \"-\" is empty");
      return false;
    }
    if (record_.level == kFirstLevel) {
      fail("script " + quoted(script) + " where level 1 runs none");
      return false;
    }
    const std::vector<std::string_view> words = splitWords(script);
    // A column of nothing but blanks arrives here as empty text, which is not "-" and yields no
    // words. Without this test the level would get an empty script and no error.
    if (words.empty()) {
      fail("script " + quoted(script) + " is empty");
      return false;
    }
    for (std::string_view word : words) {
      // A new item for each word, so no state or seconds carry over from the word before.
      ScriptItem item;
      if (word == "X") {
        item.kind = ScriptItem::Kind::kStop;
      } else if (word.size() == 2 && word[0] == 'S' && word[1] >= '1' && word[1] < '1' + kSpinStates) {
        // The digit is compared with '1' + 3 = '4' as the open upper end, so S1 to S3 match. "S4"
        // or "S12" fails the test, is tried as a number and ends up as an unknown script item.
        item.kind = ScriptItem::Kind::kSpin;
        // Taking '0' from the digit gives the state counted from 1, so "S2" is state 2.
        // checkSpinsUsed subtracts 1 from it to get an array index.
        item.state = word[1] - '0';
      } else {
        float seconds = 0;
        // Whatever is neither X nor a spin step has to be a delay, so a word that is no number is
        // reported as an unknown item and not as a bad delay.
        const NumberResult r = parseNumber(word, &seconds);
        if (r == NumberResult::kNotNumber) {
          fail("unknown script item " + quoted(word));
          return false;
        }
        if (r == NumberResult::kNotShortest) return numberError(r, "delay", word, seconds);
        if (!durationInRange(seconds)) {
          fail("delay " + quoted(word) + " is outside " + secondsRange());
          return false;
        }
        item.kind = ScriptItem::Kind::kDelay;
        item.seconds = seconds;
      }
      // The script is only empty while the first word is handled, as every accepted item is added
      // below. The test comes after the word has been recognised, so a first word that is unknown
      // is reported as unknown and not as a wrong start.
      if (record_.script.empty() && item.kind != ScriptItem::Kind::kDelay) {
        fail("script starts with " + quoted(word) + ", not with a delay");
        return false;
      }
      record_.script.push_back(item);
    }
    return true;
  }

  // A Spin exactly for each state that a spin step names. Up to level 10 every newly pinned line
  // turns by Spin 1 (level 1 has no script at all), so those levels need it whatever the script.
  bool checkSpinsUsed(const std::vector<std::string_view>& fields) {
    // The braces set all flags to false; without them the entries would start with undefined
    // values.
    std::array<bool, kSpinStates> used{};
    // Set before the script is looked at, so for these levels a filled Spin 1 is not reported as
    // unused even if no S1 occurs.
    if (record_.level <= kLastSpinOneLevel) used[0] = true;
    for (const ScriptItem& item : record_.script) {
      // The index is in bounds because parseScript lets only states 1 to 3 through. Repeated
      // steps, as in "S1 2 X S2 2 X S1", just set the same flag again.
      if (item.kind == ScriptItem::Kind::kSpin) used[static_cast<std::size_t>(item.state - 1)] = true;
    }
    for (int n = 1; n <= kSpinStates; ++n) {
      const bool present = record_.spinOf(n).has_value();
      const std::string spin = "Spin " + std::to_string(n);
      // Needed and given must agree for each state. For level 45 the script names S2 and S1, so
      // the flags are true, true, false; the row passes with two spins and "-" as the third.
      if (used[static_cast<std::size_t>(n - 1)] && !present) {
        // For the early levels the missing spin is explained by the new pins, because that holds
        // even when the script has an S1 as well.
        if (n == 1 && record_.level <= kLastSpinOneLevel) {
          fail("Spin 1 \"-\" leaves newly pinned lines without a rotation");
        } else {
          fail("script item \"S" + std::to_string(n) + "\" has no " + spin);
        }
        return false;
      }
      // A spin that nothing refers to would be ignored in play, so it is taken as a slip: either
      // the script lacks a step or the spin is in the wrong column.
      if (!used[static_cast<std::size_t>(n - 1)] && present) {
        // Quotes the field as typed in the table. The offset is the one used in parse(), which has
        // already made sure of all eight columns.
        fail(spin + " " + quoted(fields[static_cast<std::size_t>(4 + n)]) + " is used by no spin step");
        return false;
      }
    }
    return true;
  }

  std::string_view row_;
  // Not owned, and may be null; fail() then drops the message but the parse still fails.
  std::string* error_;
  // The part of the message before the colon: "level 12" for example, or the quoted row while no
  // level could be read.
  std::string where_;
  // Filled step by step, with later checks reading what earlier ones stored. After a failure it is
  // half filled and is not handed out.
  LevelRecord record_;
};

// The index holds positions in records, so the two belong together: sorting, adding or removing
// records afterwards would make it point at wrong levels. theCatalogue() builds both and gives
// them out as const.
struct Catalogue {
  std::vector<LevelRecord> records;
  std::array<int, kLastLevel + 1> index;  // index[level] into records, -1 when absent
};

// Built at the first call and kept for later ones. The language makes the initialisation of a
// local static happen once even when several threads arrive together. The table is therefore
// parsed once, and its errors are logged once.
const Catalogue& theCatalogue() {
  static const Catalogue catalogue = [] {
    Catalogue c;
    c.records = buildCatalogue(tableRows());
    // Must come before the loop, as 0 is a valid position and cannot stand for an absent level.
    c.index.fill(-1);
    // Runs after buildCatalogue has sorted the records, since sorting changes their positions. If
    // the row of level 7 were refused, level 8 would be at position 6, index[8] would be 6 and
    // index[7] would stay -1.
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      c.index[static_cast<std::size_t>(c.records[i].level)] = static_cast<int>(i);
    }
    return c;
  }();
  return catalogue;
}

}  // namespace

// Every call gets a new parser, so rows do not influence each other. The error text is written
// only on failure; after a success it keeps what it held before.
std::optional<LevelRecord> parseRow(std::string_view row, std::string* error) {
  return RowParser(row, error).parse();
}

// The views refer to string literals and the list is static, so callers may keep the reference or
// the views without copying.
const std::vector<std::string_view>& tableRows() {
  static const std::vector<std::string_view> rows(std::begin(kRows), std::end(kRows));
  return rows;
}

// Leaves out the rows that fail and goes on, so one slip costs one level and not the catalogue.
// The result is sorted by level and has each level at most once, but it can have gaps, so a
// level's position cannot be worked out from its number.
std::vector<LevelRecord> buildCatalogue(const std::vector<std::string_view>& rows) {
  std::vector<LevelRecord> records;
  // One flag for each level number, used directly as the index; hence one entry more than
  // kLastLevel.
  std::array<bool, kLastLevel + 1> seen{};
  for (std::string_view row : rows) {
    std::string error;
    std::optional<LevelRecord> record = parseRow(row, &error);
    if (!record) {
      // The message goes in as an argument and not as the format, because it quotes table text: a
      // percent sign in there would otherwise be taken as a conversion.
      engine::log("%s", error.c_str());
      continue;
    }
    // A reference, so that setting it below marks the level in seen. The index is in range because
    // parseRow has already checked the level.
    bool& taken = seen[static_cast<std::size_t>(record->level)];
    // The first good row of a level wins. A refused row never gets this far, so it does not take
    // the level's place, and a correct row for the same level further down still counts.
    if (taken) {
      engine::log("level %d: a second row for this level", record->level);
      continue;
    }
    taken = true;
    records.push_back(std::move(*record));
  }
  // Rows may come in any order. Levels are unique by now, so the comparison meets no ties between
  // records and the order is fully determined.
  std::stable_sort(records.begin(), records.end(),
                   [](const LevelRecord& a, const LevelRecord& b) { return a.level < b.level; });
  return records;
}

// The reference goes to the static catalogue, which does not change after it is built, so callers
// may keep it.
const std::vector<LevelRecord>& catalogue() { return theCatalogue().records; }

// Returns null both for a number outside the range and for a level whose row was refused, so
// callers must test the result even for a number in range. The pointer goes into the static
// catalogue; it needs no release and stays good, because the records no longer move.
const LevelRecord* findLevel(int level) {
  // Must come before the index is used, which has no room for negative or larger numbers. It also
  // saves building the catalogue for a level that cannot be in it.
  if (level < kFirstLevel || level > kLastLevel) return nullptr;
  const Catalogue& c = theCatalogue();
  const int i = c.index[static_cast<std::size_t>(level)];
  return i < 0 ? nullptr : &c.records[static_cast<std::size_t>(i)];
}

}  // namespace levels
