// The floor for start-up: a program that links Qt Core and Gui and only
// constructs the application object. bench_velloram times the tool against it.

#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    // Referenced so the linker keeps Gui, as the library does.
    volatile auto keepGui = &QGuiApplication::palette;
    Q_UNUSED(keepGui);
    QCoreApplication app(argc, argv);
    return 0;
}
