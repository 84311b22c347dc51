// The set-up the age-class benchmarks share: an area of their own with the class table of a typical
// association (youth by sex, adults with class decisions, seniors, and on request a bow class).
#pragma once

#include "bench_area.h"
#include "bench_run.h"
#include "engine/Database.h"

#include <QString>
#include <QTemporaryDir>

namespace bench {

// The classes, keyed ak + "0" + bow flag + sex; `withBow` adds the bow class 60.
inline bool fillClasses(engine::Database& db, bool withBow) {
    struct K {
        const char *ak, *sex;
        int from, to;
        const char *bogen, *ent, *ake, *ake1;
    };
    const K ks[] = {{"10", "M", 0, 14, "0", "0", "", ""},    {"11", "W", 0, 14, "0", "0", "", ""},
                    {"20", "M", 15, 17, "0", "0", "", ""},   {"21", "W", 15, 17, "0", "0", "", ""},
                    {"22", "M", 18, 20, "0", "1", "30", ""}, {"23", "W", 18, 20, "0", "1", "31", ""},
                    {"30", "M", 21, 45, "0", "1", "40", ""}, {"31", "W", 21, 45, "0", "1", "41", "42"},
                    {"40", "M", 46, 55, "0", "0", "", ""},   {"41", "W", 46, 55, "0", "0", "", ""},
                    {"50", "B", 56, 200, "0", "0", "", ""},  {"60", "B", 0, 200, "1", "0", "", ""}};
    for (const K& k : ks) {
        if (!withBow && QLatin1String(k.bogen) == QLatin1String("1"))
            continue;
        if (!check(
                db.exec(
                    "INSERT INTO area.ak (ak, akgesch, akug, akog, akgrp, akbogen, akent, ake, ake1, akprim) "
                    "VALUES (?, ?, ?, ?, '0', ?, ?, ?, ?, ?)",
                    {engine::Value(k.ak), engine::Value(k.sex), engine::Value(k.from), engine::Value(k.to),
                     engine::Value(k.bogen), engine::Value(QString(k.ent).toInt()), engine::Value(k.ake),
                     engine::Value(k.ake1), engine::Value(QString(k.ak) + "0" + k.bogen + k.sex)}),
                "ak"))
            return false;
    }
    return true;
}

// A fresh area in a temporary folder with the class table; ok() tells whether it was made.
class ClassArea {
    QTemporaryDir dir_; // made first, removed last

public:
    explicit ClassArea(bool withBow)
        : ok_(check(createArea(db, dir_.path()), "area") && fillClasses(db, withBow)) {}
    bool ok() const { return ok_; }

    engine::Database db;

private:
    bool ok_;
};

} // namespace bench
