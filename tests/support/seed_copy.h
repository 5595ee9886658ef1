#pragma once

#include "station_simulator.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <nlohmann/json.hpp>

// The demo seed changed by a test, written to a temporary folder that lives as long as the copy,
// for a simulator started from that path.
class SeedCopy {
public:
    using Json = nlohmann::ordered_json;

    explicit SeedCopy(const std::function<void(Json&)>& edit) {
        QFile original(StationSimulator::defaultSeedPath());
        if (!dir_.isValid() || !original.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = original.readAll();
        Json seed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (!seed.is_object())
            return;
        edit(seed);
        QFile copy(dir_.filePath(QStringLiteral("seed.json")));
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            copy.write(QByteArray::fromStdString(seed.dump())) < 0)
            return;
        path_ = copy.fileName();
    }

    // Empty when the demo seed could not be read or the copy not written.
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};
