#pragma once

#include <QString>
#include <Qt>

// One column of a grid in a layout table. The rows it is filled from give its values by name.
struct GridColumn
{
    QString name;     // the field it shows (compared without regard to case)
    QString caption;  // header text
    int width = 1200; // twips
    Qt::Alignment alignment = Qt::AlignLeft;
    // A number or date pattern of Formats ("#,##0.00", "dd/mm/yyyy"), used on values of that
    // type; empty = plain numbers and general dates. Texts are shown as they are.
    QString format;
    // Kept in the rows and readable from code, never shown (keys the handlers need).
    bool hidden = false;
};
