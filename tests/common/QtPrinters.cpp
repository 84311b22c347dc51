/*
 * Prints Qt values for GoogleTest, which finds these overloads by argument-dependent lookup.
 */
#include "common/QtPrinters.h"

#include <QDebug>

void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}

void PrintTo(const QByteArray& value, std::ostream* os) {
    *os << '"' << QString::fromLatin1(value.toHex(' ')).toStdString() << '"';
}

void PrintTo(const QVariant& value, std::ostream* os) {
    QString text;
    // The temporary stream is destroyed, and so flushed, before text is read.
    QDebug(&text) << value;
    *os << text.toStdString();
}
