// SPDX-License-Identifier: GPL-3.0-or-later
// The yardsticks for the program's start and end: a plain Qt Widgets window that paints one
// label, or, with "--quit", a Qt application that ends at once.
#include <QApplication>
#include <QLabel>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--quit") == 0)
        return 0;
    QLabel window(QStringLiteral("Heute ist der 15.12.2026"));
    window.resize(669, 654);
    window.show();
    return application.exec();
}
