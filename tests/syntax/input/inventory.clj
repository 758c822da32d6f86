;; SPDX-License-Identifier: MIT
;; Inventory bookkeeping: stock levels, reservations and a small report.
(ns orvane.inventory
  (:require [clojure.string :as str]
            [clojure.set :refer [union]])
  (:import (java.time Instant)))

(def ^:dynamic *warehouse* :central)
(def limits {:max-lines 200, :ratio 3/4, :big 1.5e3, :exact 0.1M, :huge 12345678901234567890N})
(def masks [0xFF 2r1010 36rZZ 017 -42 +7])
(def specials [##Inf ##-Inf ##NaN])
(def letters #{\a \b \newline \space \u00e9})
(def sku-pattern #"[A-Z]{3}-\d{4}")

(defonce stock (atom {}))

(defprotocol Priced
  (price-of [item] "The unit price in cents."))

(defrecord Item [sku title cents]
  Priced
  (price-of [_] cents))

(defn- valid-sku?
  "True when the SKU matches the house format."
  [sku]
  (boolean (re-matches sku-pattern sku)))

(defn add-stock!
  [sku n]
  {:pre [(valid-sku? sku) (pos? n)]}
  (swap! stock update sku (fnil + 0) n))

(defn reserve!
  "Takes n units of sku, or throws when there are too few."
  [sku n]
  (let [have (get @stock sku 0)]
    (if (< have n)
      (throw (ex-info "not enough stock" {:sku sku :have have :want n}))
      (do (swap! stock assoc sku (- have n))
          n))))

(defmulti describe :kind)
(defmethod describe :bulk [{:keys [sku]}] (str "bulk " sku))
(defmethod describe :default [item] (str "item " (:sku item)))

(defmacro with-warehouse
  [w & body]
  `(binding [*warehouse* ~w]
     ~@body))

(defn report
  [items]
  (->> items
       (filter #(pos? (:cents %)))
       (map (fn [{:keys [title cents]}]
              (format "%-20s %8.2f" title (/ cents 100.0))))
       (str/join \newline)))

(defn total [items]
  (reduce + 0 (map price-of items)))

(defn classify [n]
  (cond
    (zero? n) :empty
    (< n 10) :low
    :else ::plenty))

(defn restock-all [skus]
  (doseq [s skus
          :when (valid-sku? s)]
    (when-let [n (get @stock s)]
      (when (< n 5)
        (add-stock! s 20)))))

(defn safe-reserve [sku n]
  (try
    (reserve! sku n)
    (catch clojure.lang.ExceptionInfo e
      (println "failed:" (ex-message e) (ex-data e))
      nil)
    (finally
      (println "done at" (.toString (Instant/now))))))

(defn countdown [n]
  (loop [i n acc []]
    (if (zero? i)
      acc
      (recur (dec i) (conj acc i)))))

#_(this form is read and thrown away)
(comment
  ;; TODO: move to the test namespace
  (add-stock! "ABC-1234" 10)
  (with-warehouse :north (reserve! "ABC-1234" 3)))

(def created #inst "2024-03-01T10:00:00.000-00:00")
(def id #uuid "8b1d2f3a-9c4e-4f5a-8b6c-7d8e9f0a1b2c")
(def platform #?(:clj "jvm" :cljs "js"))
(def lookup #'reserve!)
(def quoted '(a b c))
(def bad-price {:cents nil :free? true :tax false})
