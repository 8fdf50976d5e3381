// The yardstick of the start-up benchmark: a bare Qt Widgets window with
// as many controls as the design input window, of the same kinds, built
// the same way (a layout table placed by PlaceControls in the window font),
// shown by the same kind of main(). What the program needs beyond this --
// its application object, the hidden results window, the lists' items,
// the heading's font, the regional settings -- is what the benchmark
// measures against it.
#include <QApplication>
#include <QWidget>

#include "Layout.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    using K = ControlKind;
    std::vector<ControlSpec> layout;
    for (int i = 0; i < 15; ++i)  // 15 labels, 7 edits, 2 lists, 2 buttons
        layout.push_back({QStringLiteral("Label%1").arg(i), K::Label, 56, 16 + 22 * i, 100, 13,
                          QStringLiteral("Label %1").arg(i)});
    for (int i = 0; i < 7; ++i)
        layout.push_back({QStringLiteral("Edit%1").arg(i), K::Edit, 216, 16 + 24 * i, 41, 21, QString()});
    for (int i = 0; i < 2; ++i)
        layout.push_back({QStringLiteral("List%1").arg(i), K::ComboBox, 216, 190 + 24 * i, 97, 21,
                          QStringLiteral("List %1").arg(i)});
    for (int i = 0; i < 2; ++i)
        layout.push_back({QStringLiteral("Button%1").arg(i), K::Button, 66 + 200 * i, 298, 73, 31,
                          QStringLiteral("Button %1").arg(i)});

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.setFont(WindowFont());
    const double scale = LayoutScale(window.font());
    PlaceControls(&window, layout, scale);
    window.move(192, 107);
    window.resize(Scaled(362, scale), Scaled(351, scale));
    window.show();
    return application.exec();
}
