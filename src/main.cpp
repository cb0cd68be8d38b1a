#include "mainwindow.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QString locale = QLocale::system().name();
    QTranslator translator;
    // Without a matching file the texts stay in the program's own Italian.
    (void)translator.load(QStringLiteral("/usr/local/bin/sorvane/sorvane_") + locale);
    QCoreApplication::installTranslator(&translator);
    MainWindow w;
    w.show();
    return a.exec();
}
