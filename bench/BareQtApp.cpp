// The floor of the launch benchmark: a Qt Widgets application that shows nothing, says it is
// ready once its event loop runs, and waits to be ended.
#include <cstdio>

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "bare qt ready\n");
        std::fflush(stderr);
    });
    return QApplication::exec();
}
