#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QLabel placeholder(QStringLiteral("Corvane teleprompter: the windows are being built."));
    placeholder.resize(480, 120);
    placeholder.show();
    return app.exec();
}
