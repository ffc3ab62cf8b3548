// --result-box: the outcome of the run in a message box at its end, the
// files written or why it failed. Started from the Start menu, twapp has a
// console of its own that closes with it, and what it printed there is gone
// before anyone reads it.
#pragma once

// Takes --result-box out of the arguments, wherever it stands. With it, what
// twapp prints still goes where it went and is kept as well; when the
// ResultBox goes, at the end of main, the box shows the lines of standard
// error when there are any (a failure), otherwise the files written, or
// otherwise the last lines printed.
class ResultBox {
public:
    ResultBox(int& argc, char** argv);
    ~ResultBox();
    ResultBox(const ResultBox&) = delete;
    ResultBox& operator=(const ResultBox&) = delete;

private:
    struct Capture;
    Capture* capture_ = nullptr;
};
