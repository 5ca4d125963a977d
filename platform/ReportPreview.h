#pragma once

#include "ReportEngine.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QMap>
#include <QPixmap>

#include <functional>

class QLabel;
class QPrinter;
class QSpinBox;

// The pages of a report one under the other, drawn as they come into sight: only the pages
// shown are drawn, and only their rows (and those of a few pages around them) are read.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ReportPageView(Report report, QWidget *parent = nullptr);

    enum class Fit { Width, Page, Zoom };
    void setFit(Fit fit);
    // Scales by `factor` from what is shown now.
    void zoomBy(double factor);
    // Index of the page at the top of the view.
    int currentPage() const;
    void showPage(int index);
    // The pages whose rows are held now.
    QList<int> loadedPages() const { return m_rows.keys(); }

Q_SIGNALS:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double scale() const;
    double slot() const;
    void updateRange();
    const QVector<ReportData::Row> &rowsOf(int page);
    QPixmap picture(int page);

    Report m_report;
    Fit m_fit = Fit::Width;
    double m_zoom = 0; // device pixels per layout unit when m_fit is Zoom
    QMap<int, QVector<ReportData::Row>> m_rows;
    QList<int> m_rowsOrder; // pages by when their rows were read
    QCache<int, QPixmap> m_pictures;
    double m_picturesScale = 0;
    QString m_failure;
};

// The report's preview: its pages, the page number, the zoom, "Imprimir" and "Guardar PDF".
// It opens covering the screen's working area, with or without a window manager.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(Report report, QWidget *parent = nullptr);

    ReportPageView *pages() const { return m_view; }
    // Asks where the PDF goes ("" gives up); the user is asked unless a test answers.
    std::function<QString(QWidget *parent, const QString &suggested)> chooseFile;
    // Asks which printer and pages ("false" gives up); the print dialog unless a test answers.
    std::function<bool(QPrinter &printer, QWidget *parent)> choosePrinter;
    // What the user is asked by default: Qt's file dialog and print dialog, in Spanish.
    static QString askFile(QWidget *parent, const QString &suggested);
    static bool askPrinter(QPrinter &printer, QWidget *parent);

    void savePdf();
    void printReport();

private:
    Report m_report;
    ReportPageView *m_view;
    QSpinBox *m_page;
};
