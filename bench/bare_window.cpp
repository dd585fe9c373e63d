// A bare Qt program that shows a maximised main window with a menu, a toolbar and two table
// views and ends after its first paint: the floor the program's start-up is measured against.

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>

namespace {

class PaintedOnce : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Zadania"))->addAction(QStringLiteral("Księgowanie"));
    window.addToolBar(QStringLiteral("Pasek"))->addAction(QStringLiteral("NOWA TRASA"));
    QStandardItemModel trips(40, 7), costs(20, 5);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 7; ++c) trips.setItem(r, c, new QStandardItem(QStringLiteral("%1").arg(r * c)));
    auto* central = new QWidget(&window);
    auto* layout = new QHBoxLayout(central);
    auto* left = new QTableView(central);
    left->setModel(&trips);
    auto* right = new QTableView(central);
    right->setModel(&costs);
    layout->addWidget(left);
    layout->addWidget(right);
    window.setCentralWidget(central);
    if (QScreen* s = QGuiApplication::primaryScreen()) window.setGeometry(s->availableGeometry());
    window.installEventFilter(new PaintedOnce(&app));
    window.showMaximized();
    return QApplication::exec();
}
