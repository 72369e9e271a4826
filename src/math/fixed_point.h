// Unsigned fixed-point numbers of N 64-bit limbs for the library's
// transcendentals: value = sum limb[k] 2^(64 (k - N)), in [0, 1).
// Integer arithmetic only, so no floating-point setting of the caller and
// no processor's floating-point unit can change a bit of the results.
//
// mul() truncates: it is below the exact product by less than 2N units of
// the last limb. add() and sub() are exact; their callers keep the results
// in range.
#ifndef PALETRIX_FIXED_POINT_H
#define PALETRIX_FIXED_POINT_H

#include <cstddef>
#include <cstdint>

// 128-bit integers where the target multiplies 64 x 64 -> 128 bits itself;
// WebAssembly would call a 128 x 128-bit helper for every product.
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
#  define PALETRIX_NATIVE_128 1
#endif

namespace paletrix::fixed {

struct Wide {
    std::uint64_t lo, hi;
};

constexpr inline Wide mul_64x64(std::uint64_t a, std::uint64_t b)
{
#if defined(PALETRIX_NATIVE_128)
    __extension__ typedef unsigned __int128 U128;
    const U128 p = static_cast<U128>(a) * b;
    return {static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(p >> 64)};
#else
    // 32-bit halves, so that each product is one widening multiplication.
    const auto a0 = static_cast<std::uint32_t>(a), a1 = static_cast<std::uint32_t>(a >> 32);
    const auto b0 = static_cast<std::uint32_t>(b), b1 = static_cast<std::uint32_t>(b >> 32);
    const std::uint64_t p00 = std::uint64_t{a0} * b0, p01 = std::uint64_t{a0} * b1;
    const std::uint64_t p10 = std::uint64_t{a1} * b0, p11 = std::uint64_t{a1} * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {(middle << 32) | (p00 & 0xFFFFFFFFu), p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32)};
#endif
}

// The top 64 bits of a * b: a product of two values at 2^-64.
constexpr inline std::uint64_t mul_high(std::uint64_t a, std::uint64_t b) { return mul_64x64(a, b).hi; }

template <int N>
struct Fixed {
    std::uint64_t limb[static_cast<std::size_t>(N)];
};

// limb[k] += value, carrying upwards; a carry out of the top is dropped.
template <int N>
constexpr inline void add_at(std::uint64_t (&limb)[static_cast<std::size_t>(N)], int k, std::uint64_t value)
{
    for (; k < N && value != 0; ++k) {
        limb[k] += value;
        value = limb[k] < value ? 1 : 0;
    }
}

template <int N>
constexpr inline Fixed<N> add(const Fixed<N> &a, const Fixed<N> &b)
{
    Fixed<N> r;
    std::uint64_t carry = 0;
    for (int k = 0; k < N; ++k) {
        const std::uint64_t s = a.limb[k] + carry;
        carry = s < carry ? 1 : 0;
        r.limb[k] = s + b.limb[k];
        carry += r.limb[k] < s ? 1 : 0;
    }
    return r;
}

template <int N>
constexpr inline Fixed<N> sub(const Fixed<N> &a, const Fixed<N> &b)
{
    Fixed<N> r;
    std::uint64_t borrow = 0;
    for (int k = 0; k < N; ++k) {
        const std::uint64_t d = a.limb[k] - borrow;
        borrow = a.limb[k] < borrow ? 1 : 0;
        r.limb[k] = d - b.limb[k];
        borrow += d < b.limb[k] ? 1 : 0;
    }
    return r;
}

template <int N>
constexpr inline bool less(const Fixed<N> &a, const Fixed<N> &b)
{
    for (int k = N - 1; k >= 0; --k)
        if (a.limb[k] != b.limb[k])
            return a.limb[k] < b.limb[k];
    return false;
}

template <int N>
constexpr inline bool is_zero(const Fixed<N> &a)
{
    std::uint64_t any = 0;
    for (int k = 0; k < N; ++k)
        any |= a.limb[k];
    return any == 0;
}

// The top N limbs of the 2N-limb product.
template <int N>
constexpr inline Fixed<N> mul(const Fixed<N> &a, const Fixed<N> &b)
{
    std::uint64_t column[static_cast<std::size_t>(N + 1)] = {}; // column[c]: weight 2^(64 (c - 1)) of the result
    for (int i = 0; i < N; ++i) {
        for (int j = N - 1 - i; j < N; ++j) {
            const Wide p = mul_64x64(a.limb[i], b.limb[j]);
            const int c = i + j - (N - 1);
            if (c > 0)
                add_at<N + 1>(column, c, p.lo);
            add_at<N + 1>(column, c + 1, p.hi);
        }
    }
    Fixed<N> r;
    for (int k = 0; k < N; ++k)
        r.limb[k] = column[k + 1];
    return r;
}

template <int N>
constexpr inline Fixed<N> shift_right(const Fixed<N> &a, int bits)
{
    Fixed<N> r = {};
    const int whole = bits / 64, part = bits % 64;
    for (int k = 0; k + whole < N; ++k) {
        r.limb[k] = a.limb[k + whole] >> part;
        if (part != 0 && k + whole + 1 < N)
            r.limb[k] |= a.limb[k + whole + 1] << (64 - part);
    }
    return r;
}

template <int N>
constexpr inline Fixed<N> shift_left(const Fixed<N> &a, int bits)
{
    Fixed<N> r = {};
    const int whole = bits / 64, part = bits % 64;
    for (int k = N - 1; k - whole >= 0; --k) {
        r.limb[k] = a.limb[k - whole] << part;
        if (part != 0 && k - whole - 1 >= 0)
            r.limb[k] |= a.limb[k - whole - 1] >> (64 - part);
    }
    return r;
}

constexpr inline int leading_zeros(std::uint64_t x) { return x == 0 ? 64 : __builtin_clzll(x); }

template <int N>
constexpr inline int leading_zeros(const Fixed<N> &a)
{
    for (int k = N - 1; k >= 0; --k)
        if (a.limb[k] != 0)
            return 64 * (N - 1 - k) + __builtin_clzll(a.limb[k]);
    return 64 * N;
}

// a / divisor, rounded down; divisor below 2^32.
template <int N>
constexpr inline Fixed<N> div_small(const Fixed<N> &a, std::uint32_t divisor)
{
    Fixed<N> r;
    std::uint64_t rest = 0;
    for (int k = N - 1; k >= 0; --k) {
        const std::uint64_t high = (rest << 32) | (a.limb[k] >> 32);
        const std::uint64_t qh = high / divisor;
        const std::uint64_t low = ((high % divisor) << 32) | (a.limb[k] & 0xFFFFFFFFu);
        const std::uint64_t ql = low / divisor;
        rest = low % divisor;
        r.limb[k] = (qh << 32) | ql;
    }
    return r;
}

// a * factor, for products that fit.
template <int N>
constexpr inline Fixed<N> scale(const Fixed<N> &a, std::uint64_t factor)
{
    Fixed<N> r;
    std::uint64_t carry = 0;
    for (int k = 0; k < N; ++k) {
        const Wide p = mul_64x64(a.limb[k], factor);
        r.limb[k] = p.lo + carry;
        carry = p.hi + (r.limb[k] < carry ? 1 : 0);
    }
    return r;
}

// Just below 1: the fixed point's stand-in for 1, one unit off.
template <int N>
constexpr inline Fixed<N> almost_one()
{
    Fixed<N> r;
    for (int k = 0; k < N; ++k)
        r.limb[k] = ~std::uint64_t{0};
    return r;
}

// 2^bit, for 0 <= bit < 64 N.
template <int N>
constexpr inline Fixed<N> power_of_two(int bit)
{
    Fixed<N> r = {};
    r.limb[bit / 64] = std::uint64_t{1} << (bit % 64);
    return r;
}

// a against b: below, equal, above as -1, 0, 1.
template <int N>
constexpr inline int compare(const Fixed<N> &a, const Fixed<N> &b)
{
    return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

// A constant's limbs as a fixed-point number.
template <std::size_t M>
constexpr inline Fixed<static_cast<int>(M)> from_limbs(const std::uint64_t (&limbs)[M])
{
    Fixed<static_cast<int>(M)> r;
    for (std::size_t k = 0; k < M; ++k)
        r.limb[k] = limbs[k];
    return r;
}

// The whole 128-bit product of two limbs.
constexpr inline Fixed<2> wide_product(std::uint64_t a, std::uint64_t b)
{
    const Wide p = mul_64x64(a, b);
    return {{p.lo, p.hi}};
}

// The top N limbs of an M-limb number.
template <int N, int M>
constexpr inline Fixed<N> top_of(const Fixed<M> &x)
{
    static_assert(N <= M);
    Fixed<N> r;
    for (int k = 0; k < N; ++k)
        r.limb[k] = x.limb[M - N + k];
    return r;
}

#if defined(PALETRIX_NATIVE_128)
// Two limbs in one native 128-bit integer, where the target has one: the
// same results as the templates above, in a few instructions each.
__extension__ typedef unsigned __int128 Native128;

constexpr inline Native128 native(const Fixed<2> &a) { return (static_cast<Native128>(a.limb[1]) << 64) | a.limb[0]; }

constexpr inline Fixed<2> from_native(Native128 x)
{
    return {{static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(x >> 64)}};
}

constexpr inline Fixed<2> add(const Fixed<2> &a, const Fixed<2> &b) { return from_native(native(a) + native(b)); }
constexpr inline Fixed<2> sub(const Fixed<2> &a, const Fixed<2> &b) { return from_native(native(a) - native(b)); }
constexpr inline bool less(const Fixed<2> &a, const Fixed<2> &b) { return native(a) < native(b); }
constexpr inline bool is_zero(const Fixed<2> &a) { return native(a) == 0; }

constexpr inline Fixed<2> mul(const Fixed<2> &a, const Fixed<2> &b)
{
    const Native128 high = static_cast<Native128>(a.limb[1]) * b.limb[1];
    const Native128 cross1 = static_cast<Native128>(a.limb[1]) * b.limb[0];
    const Native128 cross2 = static_cast<Native128>(a.limb[0]) * b.limb[1];
    return from_native(high + (cross1 >> 64) + (cross2 >> 64));
}

constexpr inline Fixed<2> shift_right(const Fixed<2> &a, int bits)
{
    return bits >= 128 ? Fixed<2>{} : from_native(native(a) >> bits);
}

constexpr inline Fixed<2> shift_left(const Fixed<2> &a, int bits)
{
    return bits >= 128 ? Fixed<2>{} : from_native(native(a) << bits);
}

constexpr inline Fixed<2> scale(const Fixed<2> &a, std::uint64_t factor)
{
    return from_native(native(a) * factor);
}

#else
// Two limbs by hand where the target has no 128-bit integer (i686): the
// same results as the templates above, without their loops.
constexpr inline Fixed<2> add(const Fixed<2> &a, const Fixed<2> &b)
{
    const std::uint64_t lo = a.limb[0] + b.limb[0];
    return {{lo, a.limb[1] + b.limb[1] + (lo < a.limb[0] ? 1 : 0)}};
}

constexpr inline Fixed<2> sub(const Fixed<2> &a, const Fixed<2> &b)
{
    return {{a.limb[0] - b.limb[0], a.limb[1] - b.limb[1] - (a.limb[0] < b.limb[0] ? 1 : 0)}};
}

constexpr inline bool less(const Fixed<2> &a, const Fixed<2> &b)
{
    return a.limb[1] < b.limb[1] || (a.limb[1] == b.limb[1] && a.limb[0] < b.limb[0]);
}

constexpr inline bool is_zero(const Fixed<2> &a) { return (a.limb[0] | a.limb[1]) == 0; }

constexpr inline Fixed<2> mul(const Fixed<2> &a, const Fixed<2> &b)
{
    const Wide high = mul_64x64(a.limb[1], b.limb[1]);
    const std::uint64_t cross1 = mul_64x64(a.limb[1], b.limb[0]).hi;
    const std::uint64_t cross2 = mul_64x64(a.limb[0], b.limb[1]).hi;
    const std::uint64_t lo1 = high.lo + cross1;
    const std::uint64_t lo = lo1 + cross2;
    return {{lo, high.hi + (lo1 < cross1 ? 1 : 0) + (lo < cross2 ? 1 : 0)}};
}

constexpr inline Fixed<2> shift_right(const Fixed<2> &a, int bits)
{
    if (bits >= 128)
        return {};
    if (bits >= 64)
        return {{a.limb[1] >> (bits - 64), 0}};
    if (bits == 0)
        return a;
    return {{(a.limb[0] >> bits) | (a.limb[1] << (64 - bits)), a.limb[1] >> bits}};
}

constexpr inline Fixed<2> shift_left(const Fixed<2> &a, int bits)
{
    if (bits >= 128)
        return {};
    if (bits >= 64)
        return {{0, a.limb[0] << (bits - 64)}};
    if (bits == 0)
        return a;
    return {{a.limb[0] << bits, (a.limb[1] << bits) | (a.limb[0] >> (64 - bits))}};
}

constexpr inline Fixed<2> scale(const Fixed<2> &a, std::uint64_t factor)
{
    const Wide lo = mul_64x64(a.limb[0], factor);
    return {{lo.lo, lo.hi + a.limb[1] * factor}};
}
#endif

constexpr inline int leading_zeros(const Fixed<2> &a)
{
    return a.limb[1] != 0 ? __builtin_clzll(a.limb[1]) : 64 + leading_zeros(a.limb[0]);
}

} // namespace paletrix::fixed

#endif
