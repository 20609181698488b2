"""One Data shared by many threads: each gets the answers one thread gets,
and closing it while they check frees nothing under them."""

from __future__ import annotations

import threading
from concurrent.futures import ThreadPoolExecutor

import vek

from conftest import VECTOR_SETS
from test_vectors import texts


def test_threads_sharing_one_data_get_the_answers_one_thread_gets(engine: str) -> None:
    given = texts()
    with vek.open(VECTOR_SETS["fixture.tsv"]) as data:
        want = [data.check(text) for text in given]

        def work(round: int) -> bool:
            if round % 2 == 0:
                return [data.check(text) for text in given] == want
            return data.check_all(given) == want

        with ThreadPoolExecutor(max_workers=8) as pool:
            assert all(pool.map(work, range(32)))


def test_closing_while_threads_check_frees_nothing_under_them(engine: str) -> None:
    data = vek.open(VECTOR_SETS["fixture.tsv"])
    want = data.check("123-45-6789")
    started = threading.Barrier(9)
    wrong = []

    def work() -> None:
        started.wait()
        try:
            while True:
                if data.check("123-45-6789") != want:
                    wrong.append(1)
                if data.check_all(["123-45-6789"] * 1000) != [want] * 1000:
                    wrong.append(1)
        except ValueError:
            return

    threads = [threading.Thread(target=work) for _ in range(8)]
    for thread in threads:
        thread.start()
    started.wait()
    data.close()
    for thread in threads:
        thread.join()
    assert not wrong
