/*
 * Records a form as it stood at its first load: one Control per child widget with its geometry,
 * font, visibility, text, check state, icon size, column widths, colours, flags and properties,
 * plus the form's own place, sizes, title, font, palette and properties.
 */
#pragma once

// Form's own, for Form.cpp and FormFirstLoad.cpp: what a form's controls were like at its first
// load.

#include "Form.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

struct Form::FirstLoadState
{
    struct Control
    {
        // QPointer becomes null once the widget is destroyed, so an entry whose widget is gone can
        // be recognised instead of used.
        QPointer<QWidget> widget;
        QRect geometry;
        QFont font;
        bool hidden = false;
        bool enabled = true;
        std::optional<QString> text;
        std::optional<bool> checked;
        QSize iconSize;
        QVector<int> columnWidths;
        qint64 fore = -1;
        qint64 back = -1;
        unsigned flags = 0;
        QHash<QByteArray, QVariant> properties;
    };
    QList<Control> controls;
    QSet<QString> keys;

    QPoint place;
    QSize size;
    QSize minimumSize;
    QSize maximumSize;
    QString title;
    QFont font;
    bool ownPalette = false;
    QPalette palette;
    bool fillsBackground = false;
    QHash<QByteArray, QVariant> properties;
};
