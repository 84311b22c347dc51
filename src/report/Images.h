// Picture files of layouts, read once per program run and shared by the back ends.
#pragma once

#include <QImage>
#include <QString>

namespace report {

// The picture in premultiplied ARGB32; a null image when the file cannot be read.
QImage loadImage(const QString& path);

} // namespace report
