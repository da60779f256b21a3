#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

class QLabel;

// The program's pictures, drawn rather than shipped: the tile of the main window's background
// (drawn under the name "bg"), the splash picture and the about box's banner.
namespace ProgramPictures
{

QPixmap backgroundTile();
QPixmap splashPicture(QSize size);
QPixmap aboutBanner(QSize size);

} // namespace ProgramPictures

// The splash window: borderless, 507 × 317, centred on the desktop, a picture filling it.
// Shown and painted at once before the data module and the main window are made, freed right
// after them.
class Tlogon : public QWidget
{
    Q_OBJECT
public:
    explicit Tlogon(QWidget *parent = nullptr);

    // Shows the window and paints it before the start-up goes on.
    void showAndPaint();

    QLabel *Panel1 = nullptr; // caption "Qintra软件", covered by the picture
    QLabel *Image1 = nullptr;
};
