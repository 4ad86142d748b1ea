// Arithmetic and comparisons of result cells. Arithmetic gives a new cell with the number and no
// attachment; comparisons compare the numbers.
#pragma once

#include "formula/shared_records.h"

// Lets built-ins write cell formulas as plain double arithmetic: each operator reads value() from
// its cell operands, computes in double and leaves both operands unchanged. None of them tests for
// kFormulaNoValue, which takes part as an ordinary number, so a result built from it need not
// equal kFormulaNoValue and later validity tests can miss it. Callers therefore check the operands
// with a test such as builtins::IsValid before combining or ordering them.
inline TavDrawData operator+(const TavDrawData& a, const TavDrawData& b) {
    return TavDrawData(a.value() + b.value());
}
inline TavDrawData operator+(const TavDrawData& a, double b) { return TavDrawData(a.value() + b); }
inline TavDrawData operator+(double a, const TavDrawData& b) { return TavDrawData(a + b.value()); }
inline TavDrawData operator-(const TavDrawData& a, const TavDrawData& b) {
    return TavDrawData(a.value() - b.value());
}
inline TavDrawData operator-(const TavDrawData& a, double b) { return TavDrawData(a.value() - b); }
// Operand order matters here: 10.0 minus a cell holding 4 gives 6, while the overload above gives
// -6 for the same pair.
inline TavDrawData operator-(double a, const TavDrawData& b) { return TavDrawData(a - b.value()); }
inline TavDrawData operator*(const TavDrawData& a, const TavDrawData& b) {
    return TavDrawData(a.value() * b.value());
}
inline TavDrawData operator*(const TavDrawData& a, double b) { return TavDrawData(a.value() * b); }
inline TavDrawData operator*(double a, const TavDrawData& b) { return TavDrawData(a * b.value()); }
// The int is converted to double before multiplying, so the product cannot overflow as an int
// would.
inline TavDrawData operator*(const TavDrawData& a, int n) { return TavDrawData(a.value() * n); }
inline TavDrawData operator*(int n, const TavDrawData& a) { return TavDrawData(n * a.value()); }
// A zero divisor is not turned into kFormulaNoValue: the quotient follows floating-point rules,
// infinity or NaN, so callers that want no value test the divisor first.
inline TavDrawData operator/(const TavDrawData& a, const TavDrawData& b) {
    return TavDrawData(a.value() / b.value());
}
inline TavDrawData operator/(const TavDrawData& a, double b) { return TavDrawData(a.value() / b); }
inline TavDrawData operator/(double a, const TavDrawData& b) { return TavDrawData(a / b.value()); }
// No integer division takes place: a cell holding 7 divided by 2 gives 3.5.
inline TavDrawData operator/(const TavDrawData& a, int n) { return TavDrawData(a.value() / n); }

// Exact equality without a tolerance: 0.1 + 0.2 does not equal 0.3. Cells with different
// attachments are equal when their numbers are.
inline bool operator==(const TavDrawData& a, const TavDrawData& b) {
    return a.value() == b.value();
}
inline bool operator==(const TavDrawData& a, double b) { return a.value() == b; }
inline bool operator==(double a, const TavDrawData& b) { return a == b.value(); }
inline bool operator==(const TavDrawData& a, int b) { return a.value() == b; }
// With a NaN on either side this is true, even for a cell compared with itself.
inline bool operator!=(const TavDrawData& a, const TavDrawData& b) {
    return a.value() != b.value();
}
inline bool operator!=(const TavDrawData& a, double b) { return a.value() != b; }
inline bool operator!=(double a, const TavDrawData& b) { return a != b.value(); }
inline bool operator!=(const TavDrawData& a, int b) { return a.value() != b; }
// A NaN makes all four orderings false, so !(a < b) cannot replace a >= b.
inline bool operator<(const TavDrawData& a, const TavDrawData& b) { return a.value() < b.value(); }
inline bool operator<(const TavDrawData& a, double b) { return a.value() < b; }
inline bool operator<(double a, const TavDrawData& b) { return a < b.value(); }
inline bool operator<(const TavDrawData& a, int b) { return a.value() < b; }
inline bool operator>(const TavDrawData& a, const TavDrawData& b) { return a.value() > b.value(); }
inline bool operator>(const TavDrawData& a, double b) { return a.value() > b; }
inline bool operator>(double a, const TavDrawData& b) { return a > b.value(); }
inline bool operator>(const TavDrawData& a, int b) { return a.value() > b; }
inline bool operator<=(const TavDrawData& a, const TavDrawData& b) {
    return a.value() <= b.value();
}
inline bool operator<=(const TavDrawData& a, double b) { return a.value() <= b; }
inline bool operator<=(double a, const TavDrawData& b) { return a <= b.value(); }
inline bool operator<=(const TavDrawData& a, int b) { return a.value() <= b; }
// Equal numbers satisfy both this and <=; a crossing test needs a strict comparison on one of its
// two bars.
inline bool operator>=(const TavDrawData& a, const TavDrawData& b) {
    return a.value() >= b.value();
}
inline bool operator>=(const TavDrawData& a, double b) { return a.value() >= b; }
inline bool operator>=(double a, const TavDrawData& b) { return a >= b.value(); }
inline bool operator>=(const TavDrawData& a, int b) { return a.value() >= b; }
// True when the cell's number is 0.
inline bool operator!(const TavDrawData& a) { return a.value() == 0.0; }
