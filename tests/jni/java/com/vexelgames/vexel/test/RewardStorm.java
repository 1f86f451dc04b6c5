package com.vexelgames.vexel.test;

import com.vexelgames.vexel.VexelActivity;
import java.util.ArrayList;
import java.util.List;

/** Several Java threads reporting rewards at once. */
public final class RewardStorm {
    private static final List<Thread> threads = new ArrayList<>();

    private RewardStorm() {}

    public static synchronized void start(int count, final int each) {
        threads.clear();
        for (int i = 0; i < count; i++) {
            Thread t = new Thread(() -> {
                for (int k = 0; k < each; k++) VexelActivity.get().videoReward();
            }, "storm-" + i);
            threads.add(t);
        }
        for (Thread t : threads) t.start();
    }

    public static synchronized boolean finished() {
        for (Thread t : threads) {
            if (t.isAlive()) return false;
        }
        return true;
    }
}
