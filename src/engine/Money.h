// Currency values: whole ten-thousandths in a 64-bit integer, never a double, so sums are exact.
#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace engine {

class Money {
public:
    static constexpr int64_t kScale = 10000; // four decimal places

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromWhole(int64_t amount) { return Money(amount * kScale); }
    static constexpr Money fromCents(int64_t cents) { return Money(cents * 100); }
    // Rounded half away from zero to four places (for numbers coming from N fields or imports).
    // An amount outside the range (or not a number) gives nullopt.
    static std::optional<Money> tryFromDouble(double amount);
    // As tryFromDouble; an amount outside the range is held at the nearest end of it.
    static Money fromDouble(double amount);
    // German input: "1.234,5", "12,3456", "-5", "  7,50 "; dots group thousands, the comma starts
    // the decimals; more than four decimals are rounded. Empty or malformed text, or an amount outside the
    // range (±922.337.203.685.477,5807), gives nullopt.
    static std::optional<Money> parse(const QString& text);

    constexpr int64_t units() const { return v_; }
    double toDouble() const { return static_cast<double>(v_) / kScale; }
    // German form with thousands dots: "1.234,50" (decimals 0..4, rounded half away from zero).
    QString toString(int decimals = 2, bool groupThousands = true) const;

    constexpr Money operator+(Money o) const { return Money(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return Money(v_ - o.v_); }
    constexpr Money operator-() const { return Money(-v_); }
    constexpr Money operator*(int64_t factor) const { return Money(v_ * factor); }
    Money& operator+=(Money o) {
        v_ += o.v_;
        return *this;
    }
    Money& operator-=(Money o) {
        v_ -= o.v_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return v_ == 0; }

private:
    constexpr explicit Money(int64_t units) : v_(units) {}
    int64_t v_ = 0;
};

} // namespace engine

// Reports carry money as its own type so that it prints with two decimals.
Q_DECLARE_METATYPE(engine::Money)
