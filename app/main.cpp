// Quillomar: batch photo processor. The main window arrives with the browsing issue; until then
// the program opens an empty window so the build and start-up path can be exercised.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillomar"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillomar"));
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
