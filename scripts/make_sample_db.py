#!/usr/bin/env python3
"""Builds the bundled sample database: a small shop with customers, products and orders.

Usage: make_sample_db.py OUTPUT.db
The content is fixed (seeded), so every run produces the same data.
"""
import random
import sqlite3
import sys
from datetime import date, datetime, timedelta


def main(path: str) -> None:
    rnd = random.Random(20261213)
    db = sqlite3.connect(path)
    db.executescript(
        """
        DROP VIEW IF EXISTS order_totals;
        DROP TABLE IF EXISTS order_items;
        DROP TABLE IF EXISTS orders;
        DROP TABLE IF EXISTS products;
        DROP TABLE IF EXISTS customers;
        CREATE TABLE customers (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            name VARCHAR(80) NOT NULL,
            city TEXT,
            email TEXT UNIQUE,
            joined DATE,
            credit_limit NUMERIC(10,2) DEFAULT 1000
        );
        CREATE TABLE products (
            code TEXT PRIMARY KEY,
            title TEXT NOT NULL,
            price REAL NOT NULL,
            weight_kg DOUBLE,
            in_stock BOOLEAN DEFAULT 1,
            picture BLOB
        );
        CREATE TABLE orders (
            order_no INTEGER PRIMARY KEY,
            customer_id INTEGER NOT NULL REFERENCES customers(id),
            ordered_at DATETIME NOT NULL,
            note TEXT
        );
        CREATE TABLE order_items (
            order_no INTEGER NOT NULL REFERENCES orders(order_no),
            line INTEGER NOT NULL,
            product_code TEXT NOT NULL REFERENCES products(code),
            quantity INTEGER NOT NULL,
            PRIMARY KEY (order_no, line)
        );
        CREATE INDEX ix_orders_customer ON orders(customer_id, ordered_at);
        CREATE VIEW order_totals AS
            SELECT o.order_no, c.name AS customer, o.ordered_at,
                   SUM(i.quantity * p.price) AS total
            FROM orders o
            JOIN customers c ON c.id = o.customer_id
            JOIN order_items i ON i.order_no = o.order_no
            JOIN products p ON p.code = i.product_code
            GROUP BY o.order_no;
        """
    )
    first = ["Ana", "Björn", "Chloé", "Dmitri", "Eve", "Farah", "Günther", "Hana", "Ivo", "Jun", "Kofi", "Lena"]
    last = ["Almeida", "Berg", "Castillo", "Dubois", "Eriksen", "Fujita", "García", "Hansen", "Ivanov", "Jones"]
    cities = ["Lisboa", "Malmö", "Paris", "Москва", "Zürich", "東京", "São Paulo", None]
    customers = []
    for i in range(1, 201):
        name = f"{rnd.choice(first)} {rnd.choice(last)}"
        joined = date(2015, 1, 1) + timedelta(days=rnd.randrange(3650))
        customers.append((name, rnd.choice(cities), f"user{i}@example.com", joined.isoformat(),
                          round(rnd.uniform(100, 20000), 2)))
    db.executemany("INSERT INTO customers (name, city, email, joined, credit_limit) VALUES (?,?,?,?,?)", customers)

    products = []
    for i in range(1, 61):
        picture = bytes(rnd.randrange(256) for _ in range(8)) if i % 4 == 0 else None
        products.append((f"P{i:04d}", f"Product {i} \"deluxe\" & more" if i % 10 == 0 else f"Product {i}",
                         round(rnd.uniform(0.5, 999.99), 2), round(rnd.uniform(0.01, 40), 3) if i % 7 else None,
                         i % 5 != 0, picture))
    db.executemany("INSERT INTO products VALUES (?,?,?,?,?,?)", products)

    start = datetime(2023, 1, 1, 8, 0, 0)
    orders, items = [], []
    for no in range(1, 5001):
        at = start + timedelta(minutes=rnd.randrange(60 * 24 * 700))
        note = rnd.choice([None, "", "urgent", "gift wrap\nplease", "call before delivery"])
        orders.append((no, rnd.randrange(1, 201), at.strftime("%Y-%m-%d %H:%M:%S"), note))
        for line in range(1, rnd.randrange(2, 6)):
            items.append((no, line, f"P{rnd.randrange(1, 61):04d}", rnd.randrange(1, 20)))
    db.executemany("INSERT INTO orders VALUES (?,?,?,?)", orders)
    db.executemany("INSERT INTO order_items VALUES (?,?,?,?)", items)
    db.commit()
    db.close()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
