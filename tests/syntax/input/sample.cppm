// geometry.cppm - module interface for small fixed-size vectors.
// SPDX-License-Identifier: MIT

module;

#include <cmath>
#include <cstdint>
#if defined(GEOMETRY_TRACE) && __has_include(<print>)
#  include <print>
#endif

export module geometry;

import std;

#pragma region vectors

export namespace geometry {

/**
 * A vector of N components.
 * \tparam T the component type
 */
template <typename T, std::size_t N>
    requires std::is_floating_point_v<T>
struct vec
{
    T data[N] {};

    [[nodiscard]] constexpr T &operator[](std::size_t i) noexcept { return data[i]; }
    [[nodiscard]] constexpr const T &operator[](std::size_t i) const noexcept { return data[i]; }

    constexpr auto operator<=>(const vec &) const = default;

    friend constexpr vec operator+(vec a, const vec &b) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            a[i] += b[i];
        return a;
    }
};

template <typename T, std::size_t N>
constexpr T dot(const vec<T, N> &a, const vec<T, N> &b) noexcept
{
    T sum = 0;
    for (std::size_t i = 0; i != N; i++) {
        sum += a[i] * b[i];
    }
    return sum;
}

template <typename T, std::size_t N>
T length(const vec<T, N> &v)
{
    if consteval {
        return T(0);
    } else {
        return std::sqrt(dot(v, v));
    }
}

using vec2 = vec<float, 2>;
using vec3 = vec<double, 3>;

inline constexpr double pi = 3.141'592'653'589'793;
inline constexpr float epsilon = 1.0e-6f;
inline constexpr double tiny = 0x1p-52, third = .333, whole = 2.;
inline constexpr std::uint32_t colour_mask = 0x00FF'FFFFu;
inline constexpr unsigned flags = 0b0000'0101, mode = 0755;
inline constexpr long long big = 9'000'000'000LL;
inline constexpr std::size_t count = 12uz;

enum class axis : std::uint8_t { x, y, z };

constexpr const char *name(axis a)
{
    switch (a) {
    case axis::x: return "x";
    case axis::y: return "y";
    default:
        break;
    }
    return "z";
}

struct shape {
    virtual ~shape() = default;
    virtual double area() const = 0;
};

struct circle final : shape {
    double radius = 1.0;
    double area() const override { return pi * radius * radius; }
};

class registry
{
public:
    template <class F>
    void each(F &&f) const
    {
        for (auto *s : m_shapes)
            std::forward<F>(f)(*s);
    }
    bool add(shape *s)
    {
        if (s == nullptr || m_shapes.size() >= 64)
            return false;
        m_shapes.push_back(s);
        return true;
    }
private:
    std::vector<shape *> m_shapes;
    static thread_local inline int s_instances = 0;
};

constexpr char separator = ',';
constexpr char8_t degree[] = u8"\u00b0";
constexpr wchar_t tab = L'\t';
constexpr auto csv_header = "x,y,z\n";
constexpr auto banner = R"(geometry "module" \ no escapes)";
constexpr auto multi = R"--(line one
line two )" still inside
)--";

std::string describe(const vec3 &v)
{
    return std::format("({}, {}, {})", v[0], v[1], v[2]);
}

[[deprecated("use length")]] inline double norm(const vec3 &v) { return length(v); }

void check(int n) noexcept(false)
{
    if (n < 0 and not (n == -1))
        throw std::domain_error("negative");
    static_assert(sizeof(vec3) == 3 * sizeof(double), "packed");
    auto square = [](auto x) { return x * x; };
    (void)square(n);
    co_await std::suspend_never{};
}

} // namespace geometry

#pragma endregion
