/*
 * Decodes each picture at most once per absolute path; the lock is held while reading, and an
 * unreadable file is remembered as a null image too.
 */
#include "report/Images.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace report {

QImage loadImage(const QString& path) {
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    QImage image(key);
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache.insert(key, image);
    return image;
}

} // namespace report
