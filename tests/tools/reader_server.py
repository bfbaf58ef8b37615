#!/usr/bin/env python3
"""One long-lived Python for a test process: answers requests read on stdin, so openpyxl is
imported once per process instead of once per check.

Requests (UTF-8):
  xlsx<TAB><path><LF>                    what read_xlsx.py prints for the file
  xls<TAB><path><LF>                     what read_xls.py prints for the file
  py<TAB><length><LF><code><path><LF>    runs <length> bytes of code with sys.argv[1] = path
Answer to each: ok|fail<TAB><length><LF> then <length> bytes: what the request wrote to standard
output and standard error, as one stream (as a python3 process started for it would show).

Each request runs in a fresh namespace and may fail in any way (exception, sys.exit) without
ending the server; its working folder, environment, argv and streams are put back afterwards.
The server ends when stdin closes.
"""
import os
import sys
import tempfile
import traceback
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def read_exact(fd, n):
    parts = []
    while n > 0:
        chunk = os.read(fd, n)
        if not chunk:
            raise EOFError
        parts.append(chunk)
        n -= len(chunk)
    return b"".join(parts)


def read_line(fd, pending):
    while b"\n" not in pending[0]:
        chunk = os.read(fd, 65536)
        if not chunk:
            raise EOFError
        pending[0] += chunk
    line, pending[0] = pending[0].split(b"\n", 1)
    return line


def take(fd, pending, n):
    data = pending[0][:n]
    pending[0] = pending[0][n:]
    return data + (read_exact(fd, n - len(data)) if len(data) < n else b"")


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def exit_failed(e):
    """Whether a SystemExit means failure; prints its message as python3 would."""
    if e.code is None or e.code == 0:
        return False
    if not isinstance(e.code, int):
        print(e.code, file=sys.stderr)
    return True


def run_xlsx(path):
    import read_xlsx

    read_xlsx.main(path)


def run_xls(path):
    import read_xls

    read_xls.main(path)


def run_code(code, path):
    sys.argv = ["-c", path]
    exec(compile(code, "<string>", "exec"), {"__name__": "__main__", "__builtins__": __builtins__})


def answer(job):
    """Runs job with fds 1 and 2 sent to a scratch file; returns (ok, captured bytes)."""
    stdout, stderr, argv, cwd, env = sys.stdout, sys.stderr, sys.argv, os.getcwd(), dict(os.environ)
    with tempfile.TemporaryFile() as capture:
        os.dup2(capture.fileno(), 1)
        os.dup2(capture.fileno(), 2)
        ok = True
        try:
            # Fresh warning filters and "already shown" records, as in a new process.
            with warnings.catch_warnings():
                job()
        except SystemExit as e:
            ok = not exit_failed(e)
        except BaseException as e:
            # The traceback starts at the request's own code, not in this server.
            tb = e.__traceback__
            while tb is not None and tb.tb_frame.f_code.co_filename == __file__:
                tb = tb.tb_next
            traceback.print_exception(type(e), e, tb)
            ok = False
        finally:
            for stream in (sys.stdout, sys.stderr, stdout, stderr):
                try:
                    stream.flush()
                except Exception:
                    pass
            sys.stdout, sys.stderr, sys.argv = stdout, stderr, argv
            os.chdir(cwd)
            os.environ.clear()
            os.environ.update(env)
            os.dup2(QUIET, 1)
            os.dup2(QUIET, 2)
        capture.seek(0)
        return ok, capture.read()


def serve(requests, answers):
    pending = [b""]
    while True:
        try:
            head = os.fsdecode(read_line(requests, pending))
        except EOFError:
            return
        kind, _, arg = head.partition("\t")
        if kind == "xlsx":
            ok, out = answer(lambda: run_xlsx(arg))
        elif kind == "xls":
            ok, out = answer(lambda: run_xls(arg))
        elif kind == "py":
            code = take(requests, pending, int(arg)).decode("utf-8", "surrogateescape")
            path = os.fsdecode(read_line(requests, pending))
            ok, out = answer(lambda: run_code(code, path))
        else:
            ok, out = False, f"unknown request {head!r}\n".encode()
        write_all(answers, b"%s\t%d\n" % (b"ok" if ok else b"fail", len(out)) + out)


if __name__ == "__main__":
    # The protocol moves off fds 0 and 1, so that programs a request starts cannot read requests
    # or write into answers; their output lands in the request's capture like everything else.
    REQUESTS, ANSWERS = os.dup(0), os.dup(1)
    null = os.open(os.devnull, os.O_RDWR)
    os.dup2(null, 0)
    # Between requests stray output goes where the test's own standard error goes.
    QUIET = os.dup(2)
    os.dup2(QUIET, 1)
    serve(REQUESTS, ANSWERS)
