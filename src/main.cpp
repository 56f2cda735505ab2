// The executable: wires the layers together and hands over to the windows.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KEMO-Feldwerk"));
    window.show();
    return QApplication::exec();
}
