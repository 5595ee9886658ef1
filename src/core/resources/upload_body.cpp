#include "resources/upload_body.h"

#include <algorithm>
#include <cstring>

UploadBody::UploadBody(QByteArray data, QObject* parent)
    : QIODevice(parent), data_(std::move(data)) {
    open(QIODevice::ReadOnly);
}

qint64 UploadBody::bytesAvailable() const {
    return data_.size() - position_ + QIODevice::bytesAvailable();
}

qint64 UploadBody::readData(char* data, qint64 maxSize) {
    const qint64 left = data_.size() - position_;
    if (left <= 0)
        return -1; // the end: a sequential device has no other way to say so
    const qint64 count = std::min(left, maxSize);
    std::memcpy(data, data_.constData() + position_, size_t(count));
    position_ += count;
    return count;
}

qint64 UploadBody::writeData(const char* /*data*/, qint64 /*maxSize*/) {
    return -1;
}
