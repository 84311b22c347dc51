/*
 * Runs format::apply() over a table of values, pictures and expected texts, covering German number
 * and date forms and the default form for an empty picture.
 */
#include "report/Format.h"

#include <QDate>
#include <gtest/gtest.h>

using report::format::apply;

TEST(Format, PicturesAndDefaultForms) {
    struct Case {
        QVariant value;
        QString picture;
        QString expected;
    };
    // A 9 before the comma does not pad, so 42 stays 42, while places after it are filled: 0 gives
    // 0,00. ISO text is read as a date under a date picture; other text passes through a number
    // picture unchanged. Without a picture, 0.1 + 0.2, which is 0.30000000000000004 as a double,
    // has to print as 0,3.
    const Case cases[] = {
        {1234567.891, "999.999.999,99", "1.234.567,89"},
        {12.345, "999.999,99", "12,35"}, // half away from zero on the decimal value
        {-0.5, "9.999,99", "-0,50"},
        {0, "999.999,99 €", "0,00 €"},
        {qlonglong(1100), "9.999", "1.100"},
        {42, "999", "42"},
        {QDate(2024, 3, 7), "dd.MM.yyyy", "07.03.2024"},
        {QString("2024-03-07"), "dd.MM.yy", "07.03.24"},
        {QString("2024-03-07"), "MMMM yyyy", "März 2024"},
        {QString(""), "dd.MM.yyyy", ""},
        {QString("Text"), "999,99", "Text"},
        {QVariant(), "999,99", ""},
        {true, "", "Ja"},
        {false, "", "Nein"},
        {1234.5, "", "1234,5"},
        {3.0, "", "3"},
        {123456789.987, "", "123456789,987"},
        {-98765432.1, "", "-98765432,1"},
        {0.1 + 0.2, "", "0,3"},
        {0.000123, "", "0,000123"},
        {12345678901.25, "", "12345678901,25"},
        {QDate(2024, 12, 31), "", "31.12.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply(c.value, c.picture), c.expected)
            << c.picture.toStdString() << " " << c.value.toString().toStdString();
}
