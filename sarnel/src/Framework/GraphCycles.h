#pragma once

// The cycles of a directed graph given by a successor function, found without recursion, so that a
// chain of any length read from damaged or merged files cannot overflow the stack.
#include <QHash>
#include <QList>

// The cycles that the nodes lie on or lead into, each in the order of its links and starting at the
// node first met on it. Every node and link is walked once; a cycle closed by several links into it
// from the same walk is given for each of them. `successors` (node) returns a QList of nodes.
template <typename Node, typename Successors>
QList<QList<Node>> graphCycles(const QList<Node>& starts, Successors successors)
{
    enum Mark { OnPath = 1, Done = 2 };
    QHash<Node, int> marks;
    QList<QList<Node>> cycles;
    struct Step
    {
        Node node;
        QList<Node> next;
        int index;
    };
    QList<Step> path;
    QList<Node> onPath;
    for (const Node& start : starts) {
        if (marks.contains(start))
            continue;
        marks.insert(start, OnPath);
        path.append({ start, successors(start), 0 });
        onPath.append(start);
        while (!path.isEmpty()) {
            Step& step = path.last();
            if (step.index == step.next.size()) {
                marks[step.node] = Done;
                path.removeLast();
                onPath.removeLast();
                continue;
            }
            const Node to = step.next.at(step.index++);
            const int mark = marks.value(to);
            if (mark == OnPath) {
                cycles.append(onPath.mid(onPath.lastIndexOf(to)));
            } else if (mark == 0) {
                marks.insert(to, OnPath);
                path.append({ to, successors(to), 0 });
                onPath.append(to);
            }
        }
    }
    return cycles;
}
