// The yardsticks for the program's start: a plain Qt Widgets window, or, with "--quit", a Qt
// application that ends at once.
#include <QApplication>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--quit") == 0)
        return 0;
    QWidget window;
    window.resize(669, 654);
    window.show();
    return application.exec();
}
