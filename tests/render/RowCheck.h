#pragma once

// Compares what a recording canvas drew on a preview of 10 pixels per millimetre, with every
// text 20 pixels high and every character 10 pixels wide, with rows of the blank.

#include <QTest>
#include <cmath>

#include "FullCertificate.h"
#include "RecordingCanvas.h"

namespace full {

inline int halfEven(double v) {
    return int(std::nearbyint(v));
}

// Every character of every row, in order, at the cell the row's y and x give it.
inline bool drewRows(const RecordingCanvas& canvas, const QList<Row>& rows) {
    const QList<RecordingCanvas::Call> texts = canvas.callsOf(RecordingCanvas::Call::Text);
    int next = 0;
    for (const Row& row : rows) {
        int halves = 0;
        for (int i = 0; i < row.text.size(); ++i) {
            if (row.text.at(i) == QLatin1Char('@')) {
                ++halves;
                continue;
            }
            const QByteArray where =
                QStringLiteral("row %1, character %2").arg(row.name).arg(i).toUtf8();
            if (next >= texts.size()) {
                QTest::qFail(("nothing drawn at " + where).constData(), __FILE__, __LINE__);
                return false;
            }
            const RecordingCanvas::Call& c = texts.at(next++);
            const int left = halfEven((row.x + 4 * i - 2 * halves) * 10) - 5;
            const int top = halfEven(row.y * 10) - 10;
            if (c.text != QString(row.text.at(i)) || c.x1 != left || c.y1 != top) {
                const QByteArray msg = where + ": drawn \"" + c.text.toUtf8() + "\" at " +
                                       QByteArray::number(c.x1) + "," + QByteArray::number(c.y1) +
                                       ", expected \"" + QString(row.text.at(i)).toUtf8() +
                                       "\" at " + QByteArray::number(left) + "," +
                                       QByteArray::number(top);
                QTest::qFail(msg.constData(), __FILE__, __LINE__);
                return false;
            }
        }
    }
    if (next != texts.size()) {
        QTest::qFail(
            QByteArray::number(texts.size() - next).append(" characters too many").constData(),
            __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace full
