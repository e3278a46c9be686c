#pragma once
// Small widgets of the main window: the clickable pane headers and the status bar panels.
#include <QLabel>
#include <QWidget>

// A pane's caption across its top; a click pops up the pane's command menu. A header with a menu
// is reached with Tab (the window gives it the focus policy), shows a focus frame while it has
// the focus, and pops its menu up on Space, Enter or Down as on a click.
class HeaderLabel : public QLabel {
    Q_OBJECT

  public:
    explicit HeaderLabel(const QString& caption, QWidget* parent = nullptr);

  Q_SIGNALS:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// One panel of the status bar: an optional picture and a text, at least `width` wide. A panel
// that elides (a file name, a folder) shows what fits of a longer text with "..." in its place,
// but is always wide enough for the text it was made with; any other grows to show its whole text.
class StatusPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

  public:
    StatusPanel(const QString& key, const QString& text, const QString& tip, int width,
                QWidget* parent = nullptr, Qt::TextElideMode elide = Qt::ElideNone);

    QString key() const { return mKey; }
    QString text() const;
    void setText(const QString& text);
    // Shows `text` whose part from `keptFrom` on (a reason) is shown whole where the status bar
    // has room: the panel asks for the room, and the part before it (a name) is shortened in the
    // middle first; with no room for the whole reason, its end gives way. The panel never makes
    // the window wider than it is.
    void setTextKeepingTail(const QString& text, qsizetype keptFrom);
    QSize sizeHint() const override;
    void setPicture(const QPixmap& picture);
    bool hasPicture() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void subShowText();
    // The width that shows `text` whole beside the picture.
    int fncWidthFor(const QString& text) const;

    QString mKey;
    QString mFullText;
    QString mDesignText;      // the text the panel was made with, which it never cuts
    qsizetype mKeptFrom = -1; // where the part of mFullText shown whole starts; -1 for none
    int mBaseWidth = 0;
    int mWantedWidth = 0; // what shows the kept part whole; the minimum width stays as designed
    Qt::TextElideMode mElide = Qt::ElideNone;
    QLabel* mPicture = nullptr;
    QLabel* mText = nullptr;
};
